#pragma once

// A list of actions that can switch all of them on or off at once.

#include <QList>
#include <QObject>
#include <QPointer>
#include <vector>

class QAction;

class TMActionList : public QObject
{
    Q_OBJECT
  public:
    explicit TMActionList(QObject *parent = nullptr);

    // The list does not own the action; an action deleted elsewhere drops out of it.
    void AddAction(QAction *action);
    QList<QAction *> Actions() const;

    // Setting it switches every action the list holds now, in list order, even when the
    // value does not change; actions added later keep their own state.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

  private:
    std::vector<QPointer<QAction>> m_actions;
    bool m_enabled = true;
};
