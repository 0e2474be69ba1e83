// core::ResourceLocator — finds the program's resource folder (images, texts, catalogues) and the
// engine's bundle "Veltrane.bundle" inside it. Looked for, in order: the folder a test or the program set
// with setResourceDir(), the environment variable VT_RESOURCE_DIR, then candidateDirs() for the running
// program: a program run from its build tree reads that tree's resources first, an installed one its
// installed resources, even while the build tree it came from still exists.
// Images are looked up by bare name only: a name with a path separator or ".." is refused, so no caller
// can reach outside the resource folders. Any thread may read; set the folder at start-up.
#pragma once

#include <QString>
#include <QStringList>

namespace core {

class ResourceLocator {
public:
    // The application's resource folder; empty when none of the candidates exists.
    static QString resourceDir();
    // <resourceDir>/Veltrane.bundle
    static QString engineBundleDir();
    // A file of the engine bundle by name ("black.mov"); empty when refused or missing.
    static QString engineResource(const QString& fileName);
    // A file in the resource folder or one of its sub-folders by relative path made of plain names
    // ("Lan/en.txt"); empty when refused or missing.
    static QString resource(const QString& relativePath);

    // An image by name, with or without extension, searched in the resource folder's "images" folder,
    // the resource folder itself and the engine bundle; tries .png, .jpg, .jpeg when the name has none.
    // Empty when refused or not found.
    static QString imagePath(const QString& name);

    // True for a plain file name: not empty, no '/', no '\\', not "." or "..", no "..".
    static bool isPlainName(const QString& name);

    // The folders searched after the two above, best first, for a program in programDir. Inside the build
    // tree: the build tree's resource folder, then the installed ones. Elsewhere: "../share/morvella"
    // beside the program, the data folder of the configured install prefix, and the build tree's folder
    // last.
    static QStringList candidateDirs(const QString& programDir);

    static void setResourceDir(const QString& dir);
};

}  // namespace core
