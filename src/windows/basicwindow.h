#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QWidget>

// The base of the small windows: a bag of named values that the window shows, and signals that
// let its creator follow it (most creators delete the window on closed()).
class BasicWindow : public QWidget
{
    Q_OBJECT

public:
    explicit BasicWindow(QWidget *parent = nullptr);

    void setData(const QString &name, const QVariant &value);
    QVariant getData(const QString &name) const { return m_data.value(name); }

    // Fixes the width or height to the value when it differs from the current one.
    void setWidth(int width);
    void setHeight(int height);

    // Subclasses call this from their constructor, once they are fully constructed.
    void setupUi();

signals:
    void dataChanged(QString name, QVariant value);
    void hided();
    void closed();
    void showed();
    void widthChanged(int width);
    void heightChanged(int height);

public slots:
    bool close();
    void hide();
    void show();

protected:
    virtual void init() {}

private:
    QHash<QString, QVariant> m_data;
};
