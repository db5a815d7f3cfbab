// A source with a text that neither catalogue translates yet (see translations_refuse_untranslated).
#include <QCoreApplication>

QString newText()
{
    return QCoreApplication::translate("Core", "A text that no catalogue has yet");
}
