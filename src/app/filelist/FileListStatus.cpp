/*
 * Builds the file list's status-line widgets and makes every text they show: progress lines for
 * scans, extraction and the checks, notices of unlisted or filtered-out folders, and the totals,
 * filter and group panels. The free functions only format the counts their callers pass in.
 * TFileListStatus keeps a little state: m_totalText, so panel 0 can go back to the totals when
 * work ends, and m_working and m_onlyAlike. ShowWorking and ShowTotals each set part of this state
 * and then call ShowCompareOffer, so the compare button follows both.
 */
#include "app/filelist/FileListStatus.h"

#include "core/StrLibs.h"
#include "platform/Text.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <cmath>

namespace {

// The texts of the free functions, in the same context as the panels' own.
struct TPaneTexts
{
    // The static tr uses the TFileListPane context, the same one TFileListStatus declares, so free
    // and member texts share one translation context.
    Q_DECLARE_TR_FUNCTIONS(TFileListPane)
};

// "one" for a count of 1, else "many" with the count (as %1) in thousands; the rest of
// the text, as %2 in both, is left to the caller.
QString CountedText(std::int64_t count, const QString &one, const QString &many)
{
    // For a count of 1, one is returned untouched. Otherwise IntToCommaStr of the count fills %1.
    // QString::arg fills the lowest marker left, so the caller's next arg goes into %2.
    return count == 1 ? one : many.arg(ToDisplay(IntToCommaStr(count)));
}

// A flat button for the action at the status line's end, shown only while it applies.
QToolButton *AddHiddenButton(QStatusBar &statusBar, QAction &action, const char *name)
{
    // The button is a child of the status bar, so it is deleted with it, and it stays hidden until
    // ShowWorking or ShowCompareOffer shows it.
    auto *button = new QToolButton(&statusBar);
    button->setObjectName(name);
    button->setDefaultAction(&action);
    button->setAutoRaise(true);
    button->setVisible(false);
    statusBar.addPermanentWidget(button);
    return button;
}

// The filter panel's name of a filter, as the popup menu names it.
QString FilterName(std::uint8_t filter)
{
    // Any other value, fkNone among them, gives an empty name; ShowTotals only asks for a name
    // when the filter is not fkNone.
    switch (filter) {
    case fkSize:
        return TPaneTexts::tr("by Size");
    case fkName:
        return TPaneTexts::tr("by Name");
    case fkPartName:
        return TPaneTexts::tr("by Part of Name");
    case fkSpaceName:
        return TPaneTexts::tr("by Name(no SP)");
    case fkDate:
        return TPaneTexts::tr("by Date");
    case fkContent:
        return TPaneTexts::tr("by Content");
    case fkLength:
        return TPaneTexts::tr("by Length");
    case fkLook:
        return TPaneTexts::tr("by Look");
    default:
        return {};
    }
}

} // namespace

QString ScanProgressText(qint64 folders, qint64 files, qint64 elapsedMs)
{
    // The first arg fills %1 and %2. The second turns milliseconds into seconds with one decimal,
    // so 12345 ms shows "12.3".
    return TPaneTexts::tr("Scanning: %1 folders / %2 files (%3 s)")
        .arg(ToDisplay(IntToCommaStr(folders)), ToDisplay(IntToCommaStr(files)))
        .arg(double(elapsedMs) / 1000.0, 0, 'f', 1);
}

QString ExtractProgressText(const std::string &archiveName, qint64 done, qint64 total)
{
    // Shifting by 20 truncates to whole mebibytes, so 3,500,000 bytes shows as 3.
    const auto megabytes = [](qint64 bytes) { return ToDisplay(IntToCommaStr(bytes >> 20)); };
    return TPaneTexts::tr("Extracting %1: %2 MB of %3 MB")
        .arg(ToDisplay(archiveName), megabytes(done), megabytes(total));
}

QString ContentProgressText(const TTwinProgress &progress)
{
    // A negative SecondsLeft means there is no estimate yet and the suffix is left out; otherwise
    // it is rounded up, so 4.2 shows "5 s left". Byte counts are divided by 1024 because SizeText
    // is given kilobytes, as in ShowTotals.
    const double left = progress.SecondsLeft();
    return TPaneTexts::tr("Checking content: %1 of %2, %3 of %4 files")
               .arg(ToDisplay(SizeText(progress.BytesRead / 1024)),
                    ToDisplay(SizeText(progress.BytesToRead / 1024)),
                    ToDisplay(IntToCommaStr(progress.FilesDone)),
                    ToDisplay(IntToCommaStr(progress.FilesToCheck))) +
           (left < 0 ? QString() : TPaneTexts::tr(", %1 s left").arg(std::ceil(left), 0, 'f', 0));
}

QString UnlistedFoldersText(const std::vector<std::string> &missing,
                            const std::vector<std::string> &unreadable)
{
    QStringList parts;
    const auto part = [&parts](const std::vector<std::string> &folders, const QString &one,
                               const QString &many) {
        // An empty list adds nothing. Example: missing {"/a", "/b"} gives "2 folders not found,
        // the first: /a".
        if (!folders.empty())
            parts << CountedText(std::int64_t(folders.size()), one, many)
                         .arg(ToDisplay(folders.front()));
    };
    part(missing, TPaneTexts::tr("1 folder not found: %2"),
         TPaneTexts::tr("%1 folders not found, the first: %2"));
    part(unreadable, TPaneTexts::tr("1 folder could not be read: %2"),
         TPaneTexts::tr("%1 folders could not be read, the first: %2"));
    // When both lists are empty the result is an empty string, which ShowUnlisted then drops.
    return parts.join("; ");
}

QString FilteredOutText(const std::vector<std::pair<std::string, std::int64_t>> &entries)
{
    QStringList parts;
    // Each entry adds one part, so ("*.wmv", 412) gives "0 of 412 files match *.wmv".
    for (const auto &[filter, files] : entries)
        parts << CountedText(files, TPaneTexts::tr("0 of 1 file matches %2"),
                             TPaneTexts::tr("0 of %1 files match %2"))
                     .arg(ToDisplay(filter));
    return parts.join("; ");
}

QString LengthProgressText(const TMediaProgress &progress)
{
    return TPaneTexts::tr("Reading media lengths: %1 of %2 files")
        .arg(ToDisplay(IntToCommaStr(progress.FilesDone)),
             ToDisplay(IntToCommaStr(progress.FilesToRead)));
}

QString LookProgressText(const TLookProgress &progress)
{
    return TPaneTexts::tr("Reading pictures: %1 of %2")
        .arg(ToDisplay(IntToCommaStr(progress.FilesDone)),
             ToDisplay(IntToCommaStr(progress.FilesToRead)));
}

QString GroupingProgressText(qint64 elapsedMs)
{
    return TPaneTexts::tr("Grouping twins (%1 s)").arg(double(elapsedMs) / 1000.0, 0, 'f', 1);
}

TFileListStatus::TFileListStatus(QStatusBar &statusBar, QWidget &window)
{
    // Panels 0 and 1 get a minimum width and stretch 0. Panel 2 has width 0, gets stretch 1 and
    // takes the space left over. The permanent widgets follow on the right in the order they are
    // added.
    const int widths[] = {250, 200, 0};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(&statusBar);
        m_panels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        statusBar.addWidget(m_panels[i], widths[i] > 0 ? 0 : 1);
    }
    m_noticePanel = new QLabel(&statusBar);
    m_noticePanel->setObjectName("NoticePanel");
    statusBar.addPermanentWidget(m_noticePanel);
    m_filterPanel = new QLabel(&statusBar);
    m_filterPanel->setObjectName("FilterPanel");
    // The filter panel stays hidden until ShowTotals is given a filter other than fkNone.
    m_filterPanel->setVisible(false);
    statusBar.addPermanentWidget(m_filterPanel);
    m_groupPanel = new QLabel(&statusBar);
    m_groupPanel->setObjectName("GroupPanel");
    statusBar.addPermanentWidget(m_groupPanel);
    m_compare = new QAction(tr("Compare by Content"), &statusBar);
    m_compare->setObjectName("CompareShown1");
    m_compare->setToolTip(tr("These groups only look alike: compare the files shown by their "
                             "bytes, to keep the groups proven the same"));
    m_compareButton = AddHiddenButton(statusBar, *m_compare, "CompareShownBtn");
    m_stop = new QAction(tr("Stop"), &statusBar);
    m_stop->setObjectName("StopScan");
    // A window-context shortcut only fires for an action added to a widget of that window, hence
    // the addAction below. Stop stays disabled until ShowWorking(true).
    m_stop->setShortcut(Qt::Key_Escape);
    m_stop->setShortcutContext(Qt::WindowShortcut);
    m_stop->setEnabled(false);
    window.addAction(m_stop);
    m_stopButton = AddHiddenButton(statusBar, *m_stop, "StopBtn");
}

QString TFileListStatus::Text(int panel) const
{
    // A panel number outside 0 to 2 returns an empty string instead of reading past the array.
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

void TFileListStatus::ShowWorking(bool working)
{
    m_working = working;
    // Progress texts have overwritten panel 0, so the totals remembered by ShowTotals go back.
    if (!working)
        m_panels[0]->setText(m_totalText);
    m_stop->setEnabled(working);
    m_stopButton->setVisible(working);
    ShowCompareOffer();
}

void TFileListStatus::ShowProgress(const QString &text)
{
    m_panels[0]->setText(text);
}

void TFileListStatus::ShowTotals(std::int64_t records, std::uint64_t totalKB, std::uint8_t filter,
                                 std::int64_t rows, bool grouped, bool proven)
{
    // The totals text is kept even while work runs, so ShowWorking(false) can restore it.
    m_totalText = tr("Total : %1 files / %2")
                      .arg(ToDisplay(IntToCommaStr(records)), ToDisplay(SizeText(totalKB)));
    if (!m_working)
        m_panels[0]->setText(m_totalText);
    m_filterPanel->setVisible(filter != fkNone);
    // Said plainly beside the counts: whether the groups shown are proven or only alike.
    const QString kind = !grouped           ? QString()
                         : !proven          ? tr(", only alike")
                         : filter == fkLook ? tr(", look the same")
                                            : tr(", proven the same");
    // Example: filter fkSize, 12 rows of 300 records, grouped but not proven gives "by Size: 12 of
    // 300, only alike".
    m_filterPanel->setText(filter == fkNone
                               ? QString()
                               : tr("%1: %2 of %3")
                                         .arg(FilterName(filter), ToDisplay(IntToCommaStr(rows)),
                                              ToDisplay(IntToCommaStr(records))) +
                                     kind);
    // The state is kept so that ShowWorking can offer the compare button again once work ends.
    m_onlyAlike = grouped && !proven;
    ShowCompareOffer();
}

void TFileListStatus::ShowCompareOffer()
{
    // The offer is hidden while work runs and comes back through ShowWorking(false) when
    // m_onlyAlike still holds.
    m_compareButton->setVisible(m_onlyAlike && !m_working);
}

void TFileListStatus::ShowDrive(const QString &mountPoint, const QString &freeSpace)
{
    m_panels[1]->setText(tr("Drive %1 = %2 Free").arg(mountPoint, freeSpace));
}

QString TFileListStatus::ShowSelection(std::int64_t count, std::uint64_t kb)
{
    const QString text =
        tr("Select of %1 files (%2)").arg(ToDisplay(IntToCommaStr(count)), ToDisplay(SizeText(kb)));
    m_panels[2]->setText(text);
    return text;
}

void TFileListStatus::ShowUnlisted(
    const std::vector<std::string> &missing, const std::vector<std::string> &unreadable,
    const std::vector<std::pair<std::string, std::int64_t>> &filteredOut)
{
    QStringList parts = {UnlistedFoldersText(missing, unreadable), FilteredOutText(filteredOut)};
    // Empty texts are removed so the join has no stray "; " at either end.
    parts.removeAll(QString());
    m_noticePanel->setText(parts.join("; "));
}

void TFileListStatus::ShowGroups(const TGroupSummary &summary)
{
    // Example: 3 groups, Content set, 2,097,152 bytes to gain and 2 unreadable files gives "3
    // groups, <SizeText of 2048 KB> to free, 2 files could not be read, the first: " followed by
    // FirstUnreadable.
    QString text = CountedText(summary.Groups, tr("1 group"), tr("%1 groups"));
    if (summary.Content)
        text += tr(", %1 to free").arg(ToDisplay(SizeText(summary.BytesToGain / 1024)));
    if (summary.Unreadable > 0)
        text += ", " + CountedText(summary.Unreadable, tr("1 file could not be read: %2"),
                                   tr("%1 files could not be read, the first: %2"))
                           .arg(ToDisplay(summary.FirstUnreadable));
    m_groupPanel->setText(text);
}

void TFileListStatus::ClearGroups()
{
    m_groupPanel->clear();
}
