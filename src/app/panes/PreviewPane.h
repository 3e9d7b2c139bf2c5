#pragma once

// The preview below the folder tree: for the file selected in the file list, a still of a
// video (the frame at a tenth of its duration) or the picture itself, and one line of its
// media facts; with two rows of one twin group selected, both side by side, each with its
// resolution, codecs, bit rate and size, so the better one can be told before deleting. Made
// on a thread of its own, the media read in a parser process; a new selection cancels the one
// before (and kills its parser). A file that is no regular file is never opened. The last
// hundred previews are kept in memory, so going back and forth costs nothing. Hidden by
// default; Preview1 (F11, in the file-list popup) shows and hides it.

#include <QCache>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class TFileListPane;
class TParserClient;
class TPreviewMaker;

// What the preview shows of one file.
struct TPreview
{
    QImage Picture;    // null when the file has none
    QString FactsLine; // "1:23:45 · 1920x1080 · h264/aac · 4.2 Mb/s"; empty when none
    // Every fact, also a picture's codec and bit rate, and the file's size: "1920x1080 ·
    // mjpeg · 2.1 MB", to compare two files by.
    QString AllFactsLine;
};

// Makes the preview of the file at path (exact bytes) fitting a box of the given size: a
// picture or a video's still, both decoded in the parser process and turned upright; the facts
// line for media, or why the parser could not read it. Stops early, with whatever it has, once
// cancel turns true.
TPreview MakePreview(const std::string &path, QSize box, TParserClient &parser,
                     const std::atomic<bool> &cancel);

class TPreviewPane : public QWidget
{
    Q_OBJECT

  public:
    static constexpr int cacheSize = 100;

    // Follows the selection of files; builds Preview1 as the switch.
    TPreviewPane(QWidget &parent, TFileListPane &files);
    // Cancels the preview being made and waits for it.
    ~TPreviewPane() override;

    QAction *Preview1 = nullptr; // "Preview", F11: shows or hides the pane

    // Side 0 is the file shown alone or on the left, side 1 the one on its right.
    static constexpr int sides = 2;
    // Whether two files are shown side by side.
    bool SideBySide() const { return !m_sides[1].Path.empty(); }
    // The file shown on the side, or being made (exact bytes); empty for none.
    const std::string &ShownPath(int side = 0) const { return m_sides[side].Path; }
    // Whether the previews of every side shown are on screen (not still being made).
    bool Ready() const { return m_sides[0].Ready && m_sides[1].Ready; }
    // The full-size still or picture on the side; null when none.
    const QImage &Picture(int side = 0) const { return m_sides[side].Image; }
    QString FactsLine(int side = 0) const;

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    // What one side shows.
    struct TSide
    {
        QLabel *PictureLabel = nullptr;
        QLabel *FactsLabel = nullptr;
        QImage Image;
        std::string Path;
        bool Ready = true;
    };

    // The files to show: the two rows of one twin group selected, else the lowest selected
    // file; none for a folder.
    std::vector<std::string> SelectedPaths() const;
    // Shows the previews of the selected files, from memory or made anew.
    void FollowSelection();
    void Made(const QByteArray &path, const TPreview &preview);
    void Show(TSide &side, const TPreview &preview);
    void FitPicture(TSide &side);

    TFileListPane &m_files;
    TSide m_sides[sides];
    QCache<QByteArray, TPreview> m_cache{cacheSize};
    std::shared_ptr<std::atomic<bool>> m_cancel; // of the preview being made
    QThread m_thread;
    TPreviewMaker *m_maker;
};
