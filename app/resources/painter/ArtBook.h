// ArtBook is where the resource painter puts what it draws: it saves each picture as
// <folder>/<name>.png (or .jpg) and remembers the names by group, for the contact sheet and for the
// painter's own check that no name is drawn twice. Single-threaded; owned by the painter's main.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <map>

class ArtBook {
  public:
    explicit ArtBook(QString folder) : folder_(std::move(folder)) {}

    // Saves the picture under the name (PNG unless jpeg is set); false with the reason in lastError().
    bool put(const QString& group, const QString& name, const QImage& image, bool jpeg = false);

    const std::map<QString, QStringList>& groups() const { return groups_; }
    QString pathOf(const QString& name) const;
    QString lastError() const { return lastError_; }
    bool ok() const { return lastError_.isEmpty(); }

  private:
    QString folder_;
    std::map<QString, QStringList> groups_;
    std::map<QString, QString> paths_;
    QString lastError_;
};
