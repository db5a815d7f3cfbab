#pragma once

#include <QString>

class Setting;

// What the user must know about the settings file at start: it could not be opened, it was
// damaged and replaced by the defaults, or it cannot be written. Empty when all is well.
QString settingsProblemText(const Setting *settings);
