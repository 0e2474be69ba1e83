// ZQImageLibrary — images by name, as the controls ask for them ("arrowList", "mediasHover"): first the
// images registered in this process under that name, then the program's resource images
// (core::ResourceLocator). A null pixmap when there is none. Main thread only.
#pragma once

#include <QPixmap>
#include <QString>

class ZQImageLibrary {
public:
    static QPixmap imageNamed(const QString& name);
    // Makes an image known under a name for the rest of the process (a null pixmap forgets the name).
    static void registerImage(const QString& name, const QPixmap& image);
};
