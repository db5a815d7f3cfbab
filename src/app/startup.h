#pragma once

// Start-up helpers shared by main() and the tests.

// Makes the resources compiled into the static core library available.
void initZeltoResources();

// Registers every font kept in ":/font/font/" with the application.
void installFont();

// Chooses the interface language (stored choice, else the system locale) and loads it.
void checkLanguage();
