// The annotation toolbar's pictures: tool glyphs taken from the Breeze icon theme, recoloured
// for the dark toolbar, and what the theme lacks drawn here in the same style.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

// One picture of the interface. draw(scale) returns it at scale times its size; pictures with
// hiDpi are written twice, as name.png and name@2x.png, the latter drawn at scale 2.
struct Picture
{
    QString name;
    std::function<QImage(int scale)> draw;
    bool hiDpi = true;
};

// The toolbar's pictures; iconFolder is the Breeze theme's folder. Drawing throws
// std::runtime_error when an icon the toolbar needs is missing from the theme.
QVector<Picture> toolbarPictures(const QString &iconFolder, const QImage &colorLine);

// The settings window's toolbar icons, from the same theme.
QVector<Picture> settingsPictures(const QString &iconFolder);
