#pragma once

#include <QPoint>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class UploadModel;

// The small translucent pop-up under the tray icon while uploads run: one row per upload
// with its progress bar, percentage and cancel button, and "Do not show this window".
class UploadWidget : public QWidget
{
    Q_OBJECT

public:
    // The bar never gets shorter than this, so its rounded ends stay visible.
    static constexpr int kMinimumBar = 18;

    explicit UploadWidget(UploadModel *model, QWidget *parent = nullptr);

    // The pop-up opens just under this point (the tray icon).
    void setTrayPos(const QPoint &pos) { m_trayPos = pos; }
    void show();

    // What a row shows for `sent` of `total`: the bar's value and the percentage.
    static int percent(unsigned long long sent, unsigned long long total);

    // Rows in model order, for the tests and the look.
    QList<QProgressBar *> bars() const;
    QList<QLabel *> percentLabels() const;
    QCheckBox *doNotShowBox() const { return m_doNotShow; }

signals:
    // The user wants every upload stopped.
    void cancelRequested();

public slots:
    void rebuildProgress();
    void updateUpload();
    void translate();
    void on_cbDoNotShow_clicked(bool checked);
    void on_pbCancel_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    UploadModel *m_model;
    QWidget *m_content = nullptr;
    QWidget *m_progress = nullptr;
    QGridLayout *m_layout = nullptr;
    QCheckBox *m_doNotShow = nullptr;
    QLabel *m_copy = nullptr;
    QPoint m_trayPos;
    bool m_rebuilding = false;
};
