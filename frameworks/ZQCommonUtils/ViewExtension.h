// ViewExtension — what the outside frameworks add to every view: the parts of its frame one at a time,
// and `loadForNib`, which makes a view (or window) of a class from the interface of that class. The
// interface of a class is written in code: a class that has one declares
//     static QList<QObject*> instantiateNib();
// answering its top-level objects (usually one new instance, fully set up). `loadForNib<T>()` answers the
// first of them that is a kind of T and deletes the others; nullptr when T has no interface or none of its
// objects is a T (a subclass without an interface of its own finds only its base's objects: nullptr).
// T must declare Q_OBJECT (the kind test is qobject_cast). Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QWidget>

namespace ViewExtension {

double x(const QWidget* view);
double y(const QWidget* view);
double width(const QWidget* view);
double height(const QWidget* view);
// Each changes that part of the frame alone.
void setX(QWidget* view, double x);
void setY(QWidget* view, double y);
void setWidth(QWidget* view, double width);
void setHeight(QWidget* view, double height);

template <class T>
T* loadForNib() {
    if constexpr (requires { T::instantiateNib(); }) {
        const QList<QObject*> objects = T::instantiateNib();
        T* found = nullptr;
        for (QObject* object : objects) {
            if (!found) {
                if (T* candidate = qobject_cast<T*>(object)) {
                    found = candidate;
                    continue;
                }
            }
            delete object;
        }
        return found;
    } else {
        return nullptr;
    }
}

}  // namespace ViewExtension
