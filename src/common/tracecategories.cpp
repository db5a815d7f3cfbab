#include "common/tracecategories.h"

Q_LOGGING_CATEGORY(lcApp, "zelto.app")
Q_LOGGING_CATEGORY(lcSettings, "zelto.settings")
Q_LOGGING_CATEGORY(lcPlatform, "zelto.platform")
Q_LOGGING_CATEGORY(lcStatistics, "zelto.statistics")
Q_LOGGING_CATEGORY(lcHotkeys, "zelto.hotkeys")
Q_LOGGING_CATEGORY(lcCapture, "zelto.capture")
Q_LOGGING_CATEGORY(lcAccount, "zelto.account")
Q_LOGGING_CATEGORY(lcUpload, "zelto.upload")
