#pragma once

// The busy cursor over the whole application for a scope's length.

#include <QApplication>

// The hourglass for as long as the object lives, so an error leaving the scope restores the
// normal cursor too.
class TBusyCursor
{
  public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};
