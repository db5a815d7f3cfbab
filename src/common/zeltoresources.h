#pragma once

// Makes the pictures, scenes, catalogues and font compiled into the static libraries
// available; called once by main() and by every test that loads them.
void initZeltoResources();
