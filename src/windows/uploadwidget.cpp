/*
 * Builds the upload pop-up and keeps its rows in step with the UploadModel. The constructor lays
 * out a fixed-width column: a grid of rows (bar in column 0, percentage in column 1, cancel button
 * in column 2), a status label, a rule and the check box, all inside the rounded panel that
 * paintEvent draws. The model's countItemChanged makes rebuildProgress throw the rows away and
 * build one per item. updateData only makes updateUpload refresh the values of the existing rows.
 * updateUpload finds those rows again through bars() and percentLabels(), so it depends on that
 * column order.
 */
#include "windows/uploadwidget.h"

#include "common/tracecategories.h"
#include "settings/setting.h"
#include "upload/handlerupload.h"
#include "upload/uploadmodel.h"
#include "upload/uploadmodelitem.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const char kBarStyle[] =
    "QProgressBar {    border-radius: 5px;    background-color: #5d5d5d;}"
    "QProgressBar::chunk {        background-color: qlineargradient(spread:pad, x1:0, y1:0, "
    "x2:0, y2:1,        stop:0 #00c5e1,        stop:1 #0397c8);         "
    "border-top-left-radius: 5px;        border-bottom-left-radius: 5px;        "
    "border-top-right-radius: 5px;        border-bottom-right-radius: 5px;}";
// The cancel glyph is drawn by the style sheet: a light cross that darkens while pressed.
const char kCancelStyle[] = "QPushButton {    color: #a3a3a3; font: bold 11px; border:0px;"
                            "    background: transparent; padding: 0px;}"
                            "QPushButton::pressed {    color: #ffffff;}"
                            "QPushButton::disabled {    color: #5d5d5d;}";
// Width fixed for the window; kHeight is the least height rebuildProgress resizes to; kRadius
// rounds the corners that paintEvent draws.
constexpr int kWidth = 280;
constexpr int kHeight = 116;
constexpr int kRadius = 10;

} // namespace

UploadWidget::UploadWidget(UploadModel *model, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint),
      m_model(model)
{
    setObjectName(QStringLiteral("UploadWidget"));
    // Showing the pop-up does not take focus away from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The corners outside the rounded rectangle drawn in paintEvent stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background:transparent;"));
    setWindowOpacity(0.8);
    setFixedWidth(kWidth);
    resize(kWidth, kHeight);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentWidget"));
    outer->addWidget(m_content);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(14, 14, 14, 10);
    column->setSpacing(8);
    // The only parent of the row widgets, so rebuildProgress can find every row widget as a direct
    // child and delete it.
    m_progress = new QWidget(m_content);
    m_progress->setObjectName(QStringLiteral("prgWidget"));
    m_layout = new QGridLayout(m_progress);
    m_layout->setObjectName(QStringLiteral("layout"));
    m_layout->setSpacing(0);
    m_layout->setHorizontalSpacing(8);
    m_layout->setVerticalSpacing(6);
    m_layout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_progress);

    m_copy = new QLabel(m_content);
    m_copy->setObjectName(QStringLiteral("lbCopy"));
    m_copy->setStyleSheet(QStringLiteral("color: white; font: 12px \"Arial\";"));
    m_copy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(m_copy);

    auto *line = new QFrame(m_content);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color:#262626;"));
    column->addWidget(line);

    // The check box has the whole width: its text is long in both languages.
    m_doNotShow = new QCheckBox(m_content);
    m_doNotShow->setObjectName(QStringLiteral("cbDoNotShow"));
    m_doNotShow->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #a3a3a3; font: 12px \"Arial\"; }"
        "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #a3a3a3;"
        "    border-radius: 3px; background: #3a3a3a; }"
        "QCheckBox::indicator:checked { background: #0397c8; }"));
    column->addWidget(m_doNotShow);

    // The box shows the opposite of "show_upload". If that setting is missing, the invalid
    // QVariant converts to false, so the box starts checked.
    m_doNotShow->setChecked(!Setting::instance()->getValue(QStringLiteral("show_upload")).toBool());
    connect(m_doNotShow, &QCheckBox::clicked, this, &UploadWidget::on_cbDoNotShow_clicked);
    // With no model the window is still built, but with no rows; rebuildProgress and updateUpload
    // both check for a null model.
    if (m_model) {
        connect(m_model, &UploadModel::countItemChanged, this, &UploadWidget::rebuildProgress);
        connect(m_model, &UploadModel::updateData, this, &UploadWidget::updateUpload);
    }
    translate();
    // Builds the first rows, so the window shows the items already in the model.
    rebuildProgress();
}

void UploadWidget::show()
{
    // Opens 128 px left of the tray point and 20 px below it. Example: tray at (1800, 0), a 280-px
    // window, screen right edge 1919: x starts at 1672 and is clamped to 1919 - 280 + 1 = 1640,
    // and y stays 20.
    QPoint at(m_trayPos.x() - 128, m_trayPos.y() + 20);
    // Without a tray (or with one at a screen edge) the pop-up still opens on the screen.
    const QScreen *screen = QGuiApplication::screenAt(m_trayPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // qMax keeps the upper bound at or above the lower one when the window is wider or taller
        // than the screen; otherwise qBound would get an empty range.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width() + 1)));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - height() + 1)));
    }
    move(at);
    // Rebuilt before showing, so the rows match the model even if it changed while the window was
    // hidden.
    rebuildProgress();
    QWidget::show();
}

int UploadWidget::percent(unsigned long long sent, unsigned long long total)
{
    // Totals under 100 give 0, which also prevents dividing by total / 100 == 0. Example: 250 of
    // 1000 gives 250 / 10 = 25. A sent value greater than the total is capped at 100.
    return total >= 100 ? int(qMin<unsigned long long>(100, sent / (total / 100))) : 0;
}

void UploadWidget::rebuildProgress()
{
    qCDebug(lcUpload) << "void UploadWidget::rebuildProgress()";
    // While this is set, updateUpload returns at once, so it never reads a grid that is half torn
    // down.
    m_rebuilding = true;
    const QList<QWidget *> old =
        m_progress->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // A row's own cancel button may be the one reporting right now: it goes once it returns.
    for (QWidget *widget : old) {
        m_layout->removeWidget(widget);
        widget->hide();
        // Detaching at once removes the widget from the children of m_progress and from the grid.
        // Deletion waits for the event loop.
        widget->setParent(nullptr);
        widget->deleteLater();
    }
    qCDebug(lcUpload) << "delete complete";

    // When rows is above 0, m_model is not null, so the m_model->item call below is reached only
    // with a model.
    const int rows = m_model ? m_model->countItem() : 0;
    for (int row = 0; row < rows; ++row) {
        auto *bar = new QProgressBar(m_progress);
        bar->setObjectName(QStringLiteral("bar%1").arg(row));
        bar->setRange(0, 100);
        // Only a starting value: updateUpload, called at the end of this method, sets the real
        // one.
        bar->setValue(6);
        bar->setMaximumHeight(10);
        bar->setTextVisible(false);
        bar->setStyleSheet(QLatin1String(kBarStyle));
        auto *label = new QLabel(QStringLiteral("%"), m_progress);
        label->setObjectName(QStringLiteral("percent%1").arg(row));
        label->setStyleSheet(QStringLiteral("color:white;font: 12pt \"Arial\";margin-top:3px"));
        label->setMinimumWidth(40);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *cancel = new QPushButton(QStringLiteral("\u2715"), m_progress);
        cancel->setObjectName(QStringLiteral("cancel%1").arg(row));
        cancel->setFixedSize(11, 11);
        cancel->setStyleSheet(QLatin1String(kCancelStyle));
        cancel->setFocusPolicy(Qt::NoFocus);

        UploadModelItem *item = m_model->item(row);
        // Rows with an uploader can be cancelled through that uploader's stopUpload. The other
        // rows get a disabled button. m_copy is set on every row, so the last row decides its
        // text.
        if (item && item->uploader()) {
            m_copy->setText(tr("Link is copy"));
            cancel->setEnabled(true);
            connect(cancel, &QPushButton::clicked, item->uploader(), &HandlerUpload::stopUpload);
        } else {
            m_copy->setText(tr("Download update"));
            cancel->setEnabled(false);
        }
        m_layout->addWidget(bar, row, 0);
        m_layout->addWidget(label, row, 1);
        m_layout->addWidget(cancel, row, 2);
    }
    // With no uploads, the empty grid is hidden and takes no height.
    m_progress->setVisible(rows > 0);
    m_layout->update();
    adjustSize();
    // The width stays kWidth. The height grows with the rows but never drops below kHeight.
    resize(kWidth, qMax(kHeight, sizeHint().height()));
    qCDebug(lcUpload) << "rebuild complete";
    m_rebuilding = false;
    // Called after the flag is cleared, so the new rows show the current values at once instead of
    // the starting 6.
    updateUpload();
}

void UploadWidget::updateUpload()
{
    if (m_rebuilding || !m_model)
        return;
    const QList<QProgressBar *> rowBars = bars();
    const QList<QLabel *> labels = percentLabels();
    // Bounded by both counts, because the model's count can change before countItemChanged has
    // rebuilt the rows.
    for (int row = 0; row < m_model->countItem() && row < rowBars.size(); ++row) {
        const UploadModelItem *item = m_model->item(row);
        const int value = item ? percent(item->download(), item->total()) : 0;
        // Only the bar is raised to its minimum: at 5 % the bar shows 18 and the label shows "5%".
        rowBars.at(row)->setValue(qMax(value, kMinimumBar));
        labels.at(row)->setText(QString::number(value) + QLatin1Char('%'));
    }
}

QList<QProgressBar *> UploadWidget::bars() const
{
    QList<QProgressBar *> result;
    // Cells with no item are skipped, so the list has one entry per row that exists, in grid
    // order.
    for (int row = 0; row < m_layout->rowCount(); ++row) {
        if (QLayoutItem *item = m_layout->itemAtPosition(row, 0))
            result << qobject_cast<QProgressBar *>(item->widget());
    }
    return result;
}

QList<QLabel *> UploadWidget::percentLabels() const
{
    QList<QLabel *> result;
    for (int row = 0; row < m_layout->rowCount(); ++row) {
        if (QLayoutItem *item = m_layout->itemAtPosition(row, 1))
            result << qobject_cast<QLabel *>(item->widget());
    }
    return result;
}

void UploadWidget::translate()
{
    setWindowTitle(tr("Zelto - Upload"));
    m_doNotShow->setText(tr("Do not show this window"));
}

void UploadWidget::on_cbDoNotShow_clicked(bool checked)
{
    // Stores the opposite of the box: checking "do not show" sets show_upload to false.
    Setting::instance()->setValue(QStringLiteral("show_upload"), !checked);
}

void UploadWidget::on_pbCancel_clicked()
{
    emit cancelRequested();
}

void UploadWidget::paintEvent(QPaintEvent *)
{
    // A dark rounded panel; the window itself is translucent around it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x26, 0x26, 0x26));
    painter.setBrush(QColor(0x33, 0x33, 0x33));
    // A half-pixel inset puts the 1-px outline on pixel centres inside the widget, so the
    // antialiased edge is not cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void UploadWidget::changeEvent(QEvent *event)
{
    // The texts are set again in the new language before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        translate();
    QWidget::changeEvent(event);
}
