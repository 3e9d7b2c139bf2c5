#pragma once

// The window's widgets, actions and command units are reached by object name, as a user's
// view of the window names them.

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

template <typename T> T &NamedChild(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no object named ") + name);
    return *found;
}
