// Stores what the user-path benchmark needs before Zelto starts: a login (captures ask for one)
// and no question when Escape ends a capture. Run with the benchmark's HOME and XDG folders.
#include "settings/setting.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("token"), QStringLiteral("bench"));
    settings->setValue(QStringLiteral("showCloseSurfaceWindow"), 0);
    settings->sync();
    return 0;
}
