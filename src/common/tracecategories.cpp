/*
 * Defines the logging categories the header declares, one per subsystem and each named under the
 * "zelto." prefix; the QtInfoMsg threshold leaves debug messages off until a logging rule turns
 * them on.
 */
#include "common/tracecategories.h"

Q_LOGGING_CATEGORY(lcApp, "zelto.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "zelto.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "zelto.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStatistics, "zelto.statistics", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHotkeys, "zelto.hotkeys", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCapture, "zelto.capture", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "zelto.account", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpload, "zelto.upload", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdater, "zelto.updater", QtInfoMsg)
