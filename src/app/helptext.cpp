/*
 * Builds the Help box's rich text and shows it. The text has a translated introduction, a table of
 * the three global hotkeys read from settings, and a table of the capture window's keys. The box
 * also offers a button that sets the setting which brings back the capture tips.
 */
#include "app/helptext.h"

#include "app/trayicon.h"
#include "settings/setting.h"

#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Escapes both cells, so characters such as < or & in a key name or a translation appear literally
// instead of being read as markup.
QString row(const QString &keys, const QString &action)
{
    return QStringLiteral("<tr><td style=\"padding-right:14px\"><b>%1</b></td><td>%2</td></tr>")
        .arg(keys.toHtmlEscaped(), action.toHtmlEscaped());
}

// Parses the stored hotkey text into a QKeySequence and renders it in the platform's native form;
// if the result is empty, it shows the translated "not set" instead.
QString hotkey(const QString &stored)
{
    const QString shown =
        TrayIcon::shortcutFromHotkeyText(stored).toString(QKeySequence::NativeText);
    return shown.isEmpty() ? HelpText::tr("not set") : shown;
}

} // namespace

QString HelpText::html(const QString &fragmentKey, const QString &fullKey, const QString &quickKey)
{
    // Unlike the rows, this translated introduction is not escaped, because its anchors and line
    // breaks must stay markup.
    QString text =
        tr("News about Zelto updates appear in our channel: "
           "<a href=\"https://zelto.app/news\">zelto.app/news</a>.<br><br>"
           "If something does not work, tell us there or write to "
           "<a href=\"mailto:support@zelto.app\">support@zelto.app</a>.<br><br>"
           "Answers to common questions: <a href=\"https://help.zelto.app\">help.zelto.app</a>");

    text += QStringLiteral("<h4>") + tr("Hotkeys").toHtmlEscaped() + QStringLiteral("</h4><table>");
    text += row(hotkey(fragmentKey), tr("capture an area"));
    text += row(hotkey(fullKey), tr("capture the whole screen"));
    text += row(hotkey(quickKey), tr("capture the whole screen and publish it at once"));
    text += QStringLiteral("</table>");

    text += QStringLiteral("<h4>") + tr("In the capture window").toHtmlEscaped() +
            QStringLiteral("</h4><table>");
    text += row(tr("Drag"), tr("select an area, then drag outside it to resize"));
    // The letter lists are fixed strings rather than translations, since they name the actual
    // keys; only their descriptions are translated.
    text += row(QStringLiteral("L, A, P, H, T"), tr("line, arrow, pen, marker, text"));
    text += row(QStringLiteral("R, E, N, B, K"), tr("rectangle, ellipse, counter, blur, blackout"));
    text += row(tr("Space"), tr("move and transform"));
    text += row(tr("Shift while drawing"), tr("straight lines, squares and circles"));
    text += row(tr("Ctrl while drawing"), tr("filled rectangles and ellipses"));
    text += row(QStringLiteral("Ctrl+Z, Ctrl+Shift+Z"), tr("undo, redo"));
    text += row(tr("Delete"), tr("remove the chosen shape"));
    text += row(QStringLiteral("Ctrl+C"), tr("copy the capture"));
    text += row(QStringLiteral("Ctrl+S"), tr("save it to a file"));
    text += row(tr("Ctrl+Enter, right click"), tr("publish and copy the link"));
    text += row(tr("Esc"), tr("cancel"));
    text += QStringLiteral("</table>");
    return text;
}

QString HelpText::htmlForStoredKeys()
{
    Setting *settings = Setting::instance();
    // Fragment, full-screen and quick keys are passed in the same order that html() expects them.
    return html(settings->getValue(QStringLiteral("keyFragmentScreen")).toString(),
                settings->getValue(QStringLiteral("keySnapshotScreen")).toString(),
                settings->getValue(QStringLiteral("keyQuickFragmentScreen")).toString());
}

void HelpText::show()
{
    Setting *settings = Setting::instance();
    // The box's own texts belong to the controller's menu entry, context "Core".
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("Core", "Support"),
                    QCoreApplication::translate("Core", "Support and Help"), QMessageBox::Ok);
    box.setInformativeText(htmlForStoredKeys());
    box.setTextFormat(Qt::RichText);
    // Lets the user select the text and follow its anchors.
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    QPushButton *tips =
        box.addButton(QCoreApplication::translate("Core", "Show the capture tips again"),
                      QMessageBox::ActionRole);
    // exec() blocks until the box closes; only then can clickedButton() tell which button ended
    // it.
    box.exec();
    // Any other way of closing the box leaves the stored value unchanged.
    if (box.clickedButton() == tips)
        settings->setValue(QStringLiteral("showCaptureTips"), 1);
}
