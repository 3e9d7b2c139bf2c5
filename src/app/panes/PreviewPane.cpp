/*
 * Builds the preview of one or two selected files away from the pane's thread and shows it in one
 * or two pairs of labels. FollowSelection reads the file-list selection, shows previews already in
 * m_cache at once, and queues TPreviewMaker::Make on m_thread for the rest. Made comes back on the
 * pane's thread, fills the cache and every side still waiting for that path. A shared atomic flag,
 * m_cancel, is the only state the pane and the maker share: setting it abandons work queued for an
 * older selection. Show marks a side ready, and FitPicture scales its image to the label whenever
 * either changes.
 */
#include "app/panes/PreviewPane.h"

#include "app/commands/MenuActions.h"
#include "app/filelist/FileListPane.h"
#include "core/StrLibs.h"
#include "media/MediaFacts.h"
#include "media/ParsedMedia.h"
#include "parser/ParserClient.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <sys/stat.h>

// Runs on the maker's thread. An empty TPreview comes back for a name without a media extension, a
// path stat cannot read, anything but a regular file, or a cancel already set.
TPreview MakePreview(const std::string &path, QSize box, TParserClient &parser,
                     const std::atomic<bool> &cancel)
{
    TPreview preview;
    // Pictures and videos alike are decoded in the parser process: a hostile file costs its
    // preview only. A pipe named like a picture is never opened.
    const std::string name = path.substr(path.rfind('/') + 1);
    struct stat st;
    if (!HasMediaExtension(name) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        cancel)
        return preview;
    // The cache is opened anew for each preview and handed to ReadMediaFacts with this one path,
    // so front() is that path's facts.
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    TMediaProgress progress;
    const TMediaFacts facts = ReadMediaFacts({path}, {&cache}, progress, cancel).front();
    // A picture says its size; a recording its length, size, codecs and bit rate.
    const bool picture = MediaKindOf(facts, name) == TMediaKind::Picture;
    preview.FactsLine =
        QString::fromStdString(picture ? ResolutionText(facts) : MediaFactsLine(facts));
    // A picture's "duration" is one frame's, and says nothing.
    TMediaFacts allFacts = facts;
    if (picture)
        allFacts.Seconds = 0;
    // The size goes to SizeText in units of 1024 bytes, rounded up, so a non-empty file counts at
    // least one: 1 byte gives 1, 1025 bytes give 2, and an empty file gives 0.
    const std::string size = SizeText((std::uint64_t(st.st_size) + 1023) / 1024);
    const std::string all = MediaFactsLine(allFacts);
    preview.AllFactsLine = QString::fromStdString(all.empty() ? size : all + " \u00b7 " + size);
    // A read failure overrides both lines built above with the parser's reason.
    if (!facts.Failure.empty()) {
        preview.FactsLine =
            TPreviewPane::tr("Could not be read: %1").arg(QString::fromStdString(facts.Failure));
        preview.AllFactsLine = preview.FactsLine;
    }
    // A still is asked for only for media with a positive width, and not once cancelled.
    if (!facts.Media || facts.Width <= 0 || cancel)
        return preview;
    std::string failure;
    // The stride is four bytes per pixel of RGB32. A failure without a reason leaves both lines as
    // they are; one with a reason is appended to both.
    if (const auto frame =
            AskVideoFrame(parser, path, 0.1, box.width(), box.height(), cancel, &failure)) {
        // The frame's pixels are Qt's RGB32 already; the image takes a copy of its own.
        preview.Picture =
            QImage(reinterpret_cast<const uchar *>(frame->Pixels.data()), frame->Width,
                   frame->Height, frame->Width * 4, QImage::Format_RGB32)
                .copy();
    } else if (!failure.empty()) {
        const QString noStill =
            " \u00b7 " + TPreviewPane::tr("no still: %1").arg(QString::fromStdString(failure));
        preview.FactsLine += noStill;
        preview.AllFactsLine += noStill;
    }
    return preview;
}

// Makes previews on the pane's thread, one at a time.
class TPreviewMaker : public QObject
{
    Q_OBJECT

  public:
    // The flag is checked before and after the work, so a preview cancelled midway is dropped and
    // never reaches Made. It is shared, so it stays alive after the pane has let go of its own
    // pointer.
    void Make(const QByteArray &path, QSize box, const std::shared_ptr<std::atomic<bool>> &cancel)
    {
        if (*cancel)
            return;
        TPreview preview = MakePreview(path.toStdString(), box, m_parser, *cancel);
        if (!*cancel)
            emit Made(path, preview);
    }

  signals:
    // Emitted on the maker's thread; the pane lives on another thread, so Made runs there later,
    // queued.
    void Made(QByteArray path, TPreview preview);

  private:
    TParserClient m_parser; // kept from one preview to the next, killed by a cancel
};

namespace {

// The size previews are made at: the panel scales them down to fit.
constexpr QSize previewBox(480, 360);

} // namespace

// Side 1 stays hidden until two files are shown, and the pane stays hidden until Preview1 is
// checked. The maker has no parent, so it can be moved to m_thread; the thread's finished signal
// deletes it there.
TPreviewPane::TPreviewPane(QWidget &parent, TFileListPane &files)
    : QWidget(&parent), m_files(files), m_maker(new TPreviewMaker)
{
    setObjectName("PreviewPane");
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setRowStretch(0, 1);
    // The left side (or the only one) keeps the names it has always had.
    const char *const names[sides][2] = {{"PreviewPicture", "PreviewFacts"},
                                         {"PreviewPicture2", "PreviewFacts2"}};
    for (int i = 0; i < sides; ++i) {
        TSide &side = m_sides[i];
        side.PictureLabel = new QLabel(this);
        side.PictureLabel->setObjectName(names[i][0]);
        side.PictureLabel->setAlignment(Qt::AlignCenter);
        side.PictureLabel->setMinimumSize(64, 48);
        side.PictureLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        side.PictureLabel->setWordWrap(true);
        side.PictureLabel->setForegroundRole(QPalette::PlaceholderText); // the hint's colour
        side.FactsLabel = new QLabel(this);
        side.FactsLabel->setObjectName(names[i][1]);
        side.FactsLabel->setAlignment(Qt::AlignCenter);
        side.FactsLabel->setWordWrap(true);
        side.FactsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(side.PictureLabel, 0, i);
        layout->addWidget(side.FactsLabel, 1, i);
        layout->setColumnStretch(i, 1);
        FitPicture(side);
    }
    m_sides[1].PictureLabel->setVisible(false);
    m_sides[1].FactsLabel->setVisible(false);

    Preview1 = NewMenuAction(this, "Preview1", tr("Preview"), Qt::Key_F11);
    Preview1->setCheckable(true);
    // Unchecking hides the pane; showEvent checks the action again whenever the pane appears.
    connect(Preview1, &QAction::toggled, this, &QWidget::setVisible);
    connect(&files, &TFileListPane::SelectionSummaryChanged, this, &TPreviewPane::FollowSelection);

    m_maker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_maker, &QObject::deleteLater);
    connect(m_maker, &TPreviewMaker::Made, this, &TPreviewPane::Made);
    m_thread.setObjectName("PreviewMaker");
    m_thread.start();
    // Hidden last, after everything is wired, so the first showEvent comes only when the pane is
    // switched on.
    setVisible(false);
}

TPreviewPane::~TPreviewPane()
{
    // Setting the flag makes any Make still queued return at once, so quit and wait do not stall
    // on a long preview; finished then deletes the maker.
    if (m_cancel)
        *m_cancel = true;
    m_thread.quit();
    m_thread.wait();
}

QString TPreviewPane::FactsLine(int side) const
{
    return m_sides[side].FactsLabel->text();
}

void TPreviewPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Keeps the action in step when the pane is shown by other means, then catches up on selection
    // changes skipped while it was hidden.
    Preview1->setChecked(true);
    FollowSelection();
}

void TPreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each refit starts from the full image, so growing the pane again restores detail.
    for (TSide &side : m_sides)
        FitPicture(side);
}

std::vector<std::string> TPreviewPane::SelectedPaths() const
{
    const auto path = [](const TFileRec *rec) {
        // Null records and folders give an empty path, which stands for nothing to show.
        return rec && !(rec->Attr & faDirectory) ? rec->FullPath() : std::string();
    };
    // Two selected files show side by side only when both are files of one group. Two rows from
    // different groups fall through to the first selected record alone.
    if (m_files.SelectedCount() == 2) {
        const std::vector<const TFileRec *> recs = m_files.SelectedRecs();
        const TRowGroup *first = m_files.Model().GroupOf(recs[0]);
        const TRowGroup *second = m_files.Model().GroupOf(recs[1]);
        if (first && second && first->Group == second->Group && !path(recs[0]).empty() &&
            !path(recs[1]).empty())
            return {path(recs[0]), path(recs[1])};
    }
    const std::string single = path(m_files.FirstSelectedRec());
    return single.empty() ? std::vector<std::string>() : std::vector{single};
}

void TPreviewPane::FollowSelection()
{
    // A hidden pane makes nothing; showing it catches up.
    if (isHidden())
        return;
    std::vector<std::string> paths = SelectedPaths();
    // Pads to two entries with empty strings, so one path becomes {path, ""} and both sides can be
    // compared and indexed.
    paths.resize(sides);
    if (paths[0] == m_sides[0].Path && paths[1] == m_sides[1].Path)
        return;
    // The old flag is set and dropped; a new one is made only if some side must be made, so a
    // selection served entirely from memory leaves nothing to cancel.
    if (m_cancel)
        *m_cancel = true;
    m_cancel.reset();
    const bool sideBySide = !paths[1].empty();
    m_sides[1].PictureLabel->setVisible(sideBySide);
    m_sides[1].FactsLabel->setVisible(sideBySide);
    for (int i = 0; i < sides; ++i) {
        m_sides[i].Path = paths[size_t(i)];
        // Both sides turn not ready before any Show, so a cache hit on side 0 cannot make Ready()
        // true, and drop m_cancel, while side 1 is still to be made.
        m_sides[i].Ready = false;
    }
    for (TSide &side : m_sides) {
        const QByteArray key = QByteArray::fromStdString(side.Path);
        if (side.Path.empty()) {
            Show(side, {});
            continue;
        }
        if (const TPreview *known = m_cache.object(key)) {
            Show(side, *known);
            continue;
        }
        side.Image = QImage();
        side.PictureLabel->clear();
        side.FactsLabel->setText(tr("Making the preview..."));
        // Both sides share one flag, so the next selection cancels both at once.
        if (!m_cancel)
            m_cancel = std::make_shared<std::atomic<bool>>(false);
        // Queued with m_maker as the context, the call runs on the maker's thread; the key and the
        // flag are captured by value.
        QMetaObject::invokeMethod(
            m_maker,
            [maker = m_maker, key, cancel = m_cancel] { maker->Make(key, previewBox, cancel); },
            Qt::QueuedConnection);
    }
}

void TPreviewPane::Made(const QByteArray &path, const TPreview &preview)
{
    // The cache takes ownership of the copy and drops the oldest beyond cacheSize. A result queued
    // before its selection changed still enters the cache, but it matches no side.
    m_cache.insert(path, new TPreview(preview));
    for (TSide &side : m_sides) {
        if (!side.Ready && path.toStdString() == side.Path)
            Show(side, preview);
    }
}

void TPreviewPane::Show(TSide &side, const TPreview &preview)
{
    side.Ready = true;
    // Once every side is shown, there is nothing left to cancel.
    if (Ready())
        m_cancel.reset();
    side.Image = preview.Picture;
    // SideBySide depends on m_sides[1].Path, which FollowSelection sets before any Show.
    side.FactsLabel->setText(SideBySide() ? preview.AllFactsLine : preview.FactsLine);
    FitPicture(side);
}

void TPreviewPane::FitPicture(TSide &side)
{
    QLabel &label = *side.PictureLabel;
    if (side.Image.isNull()) {
        // An empty box says what would fill it; one being made stays blank.
        if (side.Ready || side.Path.empty())
            label.setText(tr("Select a picture or video"));
        else
            label.clear();
        return;
    }
    // Images are only scaled down: a 480x360 still in a 240x240 room becomes 240x180, while one
    // smaller than the room is shown at its own size.
    const QSize room = label.contentsRect().size();
    const QImage fitted =
        side.Image.width() > room.width() || side.Image.height() > room.height()
            ? side.Image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : side.Image;
    label.setPixmap(QPixmap::fromImage(fitted));
}

#include "PreviewPane.moc"
