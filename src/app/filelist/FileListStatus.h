#pragma once

// The file list's part of the status line: panel 0 (the totals, or the progress of the work
// running), panel 1 (the drive's free space), panel 2 (the selection), the notice of folders a
// scan could not list, the filter panel, the twin-group panel with its offer to compare the
// rows shown by content, and the Stop button with its Escape action. It shows what it is told;
// the texts are made here.

#include "core/FileClass.h"
#include "look/LookPrints.h"
#include "media/MediaFacts.h"
#include "twins/ContentTwins.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QStatusBar;
class QToolButton;
class QWidget;

// The status line while a scan runs: folders and files counted, seconds elapsed.
QString ScanProgressText(qint64 folders, qint64 files, qint64 elapsedMs);
// The status line's word on folders a scan could not list: how many do not exist and how many
// could not be read, with the first of each; empty when every folder was listed.
QString UnlistedFoldersText(const std::vector<std::string> &missing,
                            const std::vector<std::string> &unreadable);
// The status line's word on entries whose extension filter left out every file they hold
// (the filter, and how many): "0 of 412 files match .wmv", so empty rows have a reason.
QString FilteredOutText(const std::vector<std::pair<std::string, std::int64_t>> &entries);
// The status line while an archive is extracted: bytes of the archive read, of its size.
QString ExtractProgressText(const std::string &archiveName, qint64 done, qint64 total);
// The status line while the content check runs: bytes read of bytes to read, files, time left.
QString ContentProgressText(const TTwinProgress &progress);
// The status line while the length check runs: files read of files to read.
QString LengthProgressText(const TMediaProgress &progress);
// The status line while the look check runs: pictures and videos read of those to read.
QString LookProgressText(const TLookProgress &progress);
// The status line while the twin groups are made.
QString GroupingProgressText(qint64 elapsedMs);

// What the group panel tells of the twin groups shown.
struct TGroupSummary
{
    std::int64_t Groups = 0;
    bool Content = false; // a content check's groups: tells the bytes they free
    std::uint64_t BytesToGain = 0;
    // A check's groups (content, length, look): the files it could not read, never twins.
    std::int64_t Unreadable = 0;
    std::string FirstUnreadable; // its path and the reason
};

class TFileListStatus
{
    // Its texts keep the context they were first translated in.
    Q_DECLARE_TR_FUNCTIONS(TFileListPane)

  public:
    // Adds the panels and the Compare and Stop buttons to statusBar, and Stop's Escape to
    // window. The actions are the caller's to connect.
    TFileListStatus(QStatusBar &statusBar, QWidget &window);

    // Escape and the Stop button, enabled while work runs.
    QAction &Stop() const { return *m_stop; }
    // "Compare by Content" of the rows shown, offered beside the group panel.
    QAction &Compare() const { return *m_compare; }
    // The text of panel 0, 1 or 2.
    QString Text(int panel) const;

    // Work begins (panel 0 then shows its progress, Stop is offered) or ends (panel 0 the
    // totals again).
    void ShowWorking(bool working);
    void ShowProgress(const QString &text);
    // Panel 0 (unless work shows its progress there), the filter panel and the offer to
    // compare: groups are shown (grouped) that are proven the same or only alike.
    void ShowTotals(std::int64_t records, std::uint64_t totalKB, std::uint8_t filter,
                    std::int64_t rows, bool grouped, bool proven);
    void ShowDrive(const QString &mountPoint, const QString &freeSpace);
    // Panel 2 from the selection; returns its text.
    QString ShowSelection(std::int64_t count, std::uint64_t kb);
    // The notice panel after a scan: UnlistedFoldersText, then FilteredOutText.
    void ShowUnlisted(const std::vector<std::string> &missing,
                      const std::vector<std::string> &unreadable,
                      const std::vector<std::pair<std::string, std::int64_t>> &filteredOut);
    void ShowGroups(const TGroupSummary &summary);
    void ClearGroups();

  private:
    void ShowCompareOffer();

    QLabel *m_panels[3] = {};
    QLabel *m_noticePanel; // the folders the newest scan could not list
    QLabel *m_filterPanel; // the same-file filter and the rows it shows
    QLabel *m_groupPanel;  // the twin groups shown
    QAction *m_compare;
    QToolButton *m_compareButton;
    QAction *m_stop;
    QToolButton *m_stopButton;
    QString m_totalText; // panel 0 whenever no work shows its progress there
    bool m_working = false;
    bool m_onlyAlike = false; // groups are shown that only look alike
};
