#pragma once

#include "common/zeltoresources.h"

// Start-up helpers shared by main() and the tests.

// Registers every font kept in ":/font/font/" with the application.
void installFont();

// Chooses the interface language (stored choice, else the system locale) and loads it.
void checkLanguage();

// Leaves the temporary folder, where captures whose upload failed are kept, to the owner alone
// when an earlier run left it open to everyone.
void protectTemporaryFolder();
