#include "app/panes/PreviewPane.h"

#include "app/commands/MenuActions.h"
#include "app/filelist/FileListPane.h"
#include "media/MediaFacts.h"
#include "media/ParsedMedia.h"
#include "parser/ParserClient.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>
#include <sys/stat.h>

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
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    TMediaProgress progress;
    const TMediaFacts facts = ReadMediaFacts({path}, {&cache}, progress, cancel).front();
    // A picture says its size; a recording its length, size, codecs and bit rate.
    const bool picture = MediaKindOf(facts, name) == TMediaKind::Picture;
    preview.FactsLine =
        QString::fromStdString(picture ? ResolutionText(facts) : MediaFactsLine(facts));
    if (!facts.Failure.empty())
        preview.FactsLine =
            TPreviewPane::tr("Could not be read: %1").arg(QString::fromStdString(facts.Failure));
    if (!facts.Media || facts.Width <= 0 || cancel)
        return preview;
    std::string failure;
    if (const auto frame =
            AskVideoFrame(parser, path, 0.1, box.width(), box.height(), cancel, &failure)) {
        // The frame's pixels are Qt's RGB32 already; the image takes a copy of its own.
        preview.Picture =
            QImage(reinterpret_cast<const uchar *>(frame->Pixels.data()), frame->Width,
                   frame->Height, frame->Width * 4, QImage::Format_RGB32)
                .copy();
    } else if (!failure.empty())
        preview.FactsLine +=
            " \u00b7 " + TPreviewPane::tr("no still: %1").arg(QString::fromStdString(failure));
    return preview;
}

// Makes previews on the pane's thread, one at a time.
class TPreviewMaker : public QObject
{
    Q_OBJECT

  public:
    void Make(const QByteArray &path, QSize box, const std::shared_ptr<std::atomic<bool>> &cancel)
    {
        if (*cancel)
            return;
        TPreview preview = MakePreview(path.toStdString(), box, m_parser, *cancel);
        if (!*cancel)
            emit Made(path, preview);
    }

  signals:
    void Made(QByteArray path, TPreview preview);

  private:
    TParserClient m_parser; // kept from one preview to the next, killed by a cancel
};

namespace {

// The size previews are made at: the panel scales them down to fit.
constexpr QSize previewBox(480, 360);

} // namespace

TPreviewPane::TPreviewPane(QWidget &parent, TFileListPane &files)
    : QWidget(&parent), m_files(files), m_pictureLabel(new QLabel(this)),
      m_factsLabel(new QLabel(this)), m_maker(new TPreviewMaker)
{
    setObjectName("PreviewPane");
    m_pictureLabel->setObjectName("PreviewPicture");
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    m_pictureLabel->setMinimumSize(64, 48);
    m_pictureLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pictureLabel->setWordWrap(true);
    m_pictureLabel->setForegroundRole(QPalette::PlaceholderText); // the hint's colour
    m_factsLabel->setObjectName("PreviewFacts");
    m_factsLabel->setAlignment(Qt::AlignCenter);
    m_factsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pictureLabel, 1);
    layout->addWidget(m_factsLabel);
    FitPicture();

    Preview1 = NewMenuAction(this, "Preview1", tr("Preview"), Qt::Key_F11);
    Preview1->setCheckable(true);
    connect(Preview1, &QAction::toggled, this, &QWidget::setVisible);
    connect(&files, &TFileListPane::SelectionSummaryChanged, this, &TPreviewPane::FollowSelection);

    m_maker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_maker, &QObject::deleteLater);
    connect(m_maker, &TPreviewMaker::Made, this, &TPreviewPane::Made);
    m_thread.setObjectName("PreviewMaker");
    m_thread.start();
    setVisible(false);
}

TPreviewPane::~TPreviewPane()
{
    if (m_cancel)
        *m_cancel = true;
    m_thread.quit();
    m_thread.wait();
}

QString TPreviewPane::FactsLine() const
{
    return m_factsLabel->text();
}

void TPreviewPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Preview1->setChecked(true);
    FollowSelection();
}

void TPreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitPicture();
}

void TPreviewPane::FollowSelection()
{
    // A hidden pane makes nothing; showing it catches up.
    if (isHidden())
        return;
    const TFileRec *rec = m_files.FirstSelectedRec();
    const std::string path = rec && !(rec->Attr & faDirectory) ? rec->FullPath() : std::string();
    if (path == m_path)
        return;
    if (m_cancel)
        *m_cancel = true;
    m_cancel.reset();
    m_path = path;
    const QByteArray key = QByteArray::fromStdString(path);
    if (path.empty()) {
        Show({});
        return;
    }
    if (const TPreview *known = m_cache.object(key)) {
        Show(*known);
        return;
    }
    m_ready = false;
    m_picture = QImage();
    m_pictureLabel->clear();
    m_factsLabel->setText(tr("Making the preview..."));
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(
        m_maker,
        [maker = m_maker, key, cancel = m_cancel] { maker->Make(key, previewBox, cancel); },
        Qt::QueuedConnection);
}

void TPreviewPane::Made(const QByteArray &path, const TPreview &preview)
{
    m_cache.insert(path, new TPreview(preview));
    if (path.toStdString() == m_path)
        Show(preview);
}

void TPreviewPane::Show(const TPreview &preview)
{
    m_cancel.reset();
    m_ready = true;
    m_picture = preview.Picture;
    m_factsLabel->setText(preview.FactsLine);
    FitPicture();
}

void TPreviewPane::FitPicture()
{
    if (m_picture.isNull()) {
        // An empty box says what would fill it; one being made stays blank.
        if (m_ready || m_path.empty())
            m_pictureLabel->setText(tr("Select a picture or video"));
        else
            m_pictureLabel->clear();
        return;
    }
    const QSize room = m_pictureLabel->contentsRect().size();
    const QImage fitted =
        m_picture.width() > room.width() || m_picture.height() > room.height()
            ? m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : m_picture;
    m_pictureLabel->setPixmap(QPixmap::fromImage(fitted));
}

#include "PreviewPane.moc"
