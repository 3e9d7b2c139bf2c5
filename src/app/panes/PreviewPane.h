#pragma once

// The preview below the folder tree: for the file selected in the file list, a still of a
// video (the frame at a tenth of its duration) or the picture itself, and one line of its
// media facts. Made on a thread of its own, the media read in a parser process; a new
// selection cancels the one before (and kills its parser). A file that is no regular file is
// never opened. The last hundred previews are kept in memory, so going back and forth costs
// nothing. Hidden by default; Preview1 (F11, in the file-list popup) shows and hides it.

#include <QCache>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>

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

    // The file shown, or being made (exact bytes); empty for none.
    const std::string &ShownPath() const { return m_path; }
    // Whether the preview of ShownPath is on screen (not still being made).
    bool Ready() const { return m_ready; }
    // The full-size still or picture on screen; null when none.
    const QImage &Picture() const { return m_picture; }
    QString FactsLine() const;

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    // Shows the preview of the lowest selected file, from memory or made anew.
    void FollowSelection();
    void Made(const QByteArray &path, const TPreview &preview);
    void Show(const TPreview &preview);
    void FitPicture();

    TFileListPane &m_files;
    QLabel *m_pictureLabel;
    QLabel *m_factsLabel;
    QImage m_picture;
    std::string m_path;
    bool m_ready = false;
    QCache<QByteArray, TPreview> m_cache{cacheSize};
    std::shared_ptr<std::atomic<bool>> m_cancel; // of the preview being made
    QThread m_thread;
    TPreviewMaker *m_maker;
};
