#pragma once

#include <QWidget>

class FileChooser;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The settings window's general page: image quality, the behaviour options, the folder for
// copies of captures and the interface language.
class GeneralPage : public QWidget
{
    Q_OBJECT

public:
    explicit GeneralPage(QWidget *parent = nullptr);

    void setFileChooser(FileChooser *chooser) { m_chooser = chooser; }
    void load();
    void store();
    void retranslate();
    bool keepsCopies() const;

    QCheckBox *cbProxy, *cbUseSaveScreen;
    QPushButton *pbDefault, *pbAccept, *pbCancel;

signals:
    // The folder row came or went: the window's size follows.
    void sizeChanged();

public slots:
    void useSaveScreenClicked(bool checked);
    void changeFolder();

private:
    FileChooser *m_chooser = nullptr;
    QGroupBox *m_quality, *m_additionally, *m_language;
    QRadioButton *rbLow, *rbAverage, *rbHight, *rbEnglish, *rbRussian;
    QCheckBox *cbAutorun, *cbShowProcessLoad, *cbAfterDownload, *cbGetShortLink, *cbShowMagnifier,
        *cbShowCloseSurfaceWindow, *cbShowNotifications, *cbCaptureTips;
    QWidget *widgetChangePath;
    QLineEdit *lePathSaveScreen;
    QPushButton *pbPathSaveChange;
};
