#pragma once

#include <QString>

// Makes the pictures, scenes, catalogues and font compiled into the static libraries
// available; called once by main() and by every test that loads them.
void initZeltoResources();

// The licence agreement in English, or in Russian (the default text).
QString licenseText(bool english);
