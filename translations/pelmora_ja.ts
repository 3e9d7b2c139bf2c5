<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>BackgroundWork</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Usage: pelmora [OPTION]... [FOLDER]
Explores media files: scans the folders of a folder list into one file list, shows
the files that seem to exist twice and deletes, copies, moves and renames them.

  FOLDER           the folder tree opens at this folder
  --help, -h       this text
  --version        the version

Qt&apos;s own options, such as -platform and -style, are taken as well.

Settings (pelmora.ini) and the folder list (pelmora.lst) are kept in
$PELMORA_CONFIG_DIR when it is set, else beside the program when a pelmora.ini is
there, else in $XDG_CONFIG_HOME/pelmora (normally ~/.config/pelmora).
pelmora-twins finds the same twins without a window.
</source>
        <translation>使い方: pelmora [OPTION]... [FOLDER]
メディアファイルを探索します: フォルダリストの各フォルダを走査して一つのファイル一覧にまとめ、
重複していると思われるファイルを表示して、削除・コピー・移動・名前の変更を行います。

  FOLDER           フォルダツリーをこのフォルダで開きます
  --help, -h       このテキストを表示します
  --version        バージョンを表示します

-platform や -style など、Qt 自身のオプションも使えます。

設定 (pelmora.ini) とフォルダリスト (pelmora.lst) は、$PELMORA_CONFIG_DIR が
設定されていればそこに、プログラムと同じ場所に pelmora.ini があればそこに、
それ以外は $XDG_CONFIG_HOME/pelmora (通常は ~/.config/pelmora) に保存されます。
pelmora-twins はウィンドウを開かずに同じ重複ファイルを見つけます。
</translation>
    </message>
</context>
<context>
    <name>CopyChecks</name>
    <message>
        <source>changed since the content check</source>
        <translation>内容の確認後に変更されました</translation>
    </message>
    <message>
        <source>the file kept of its group changed or went since the content check: </source>
        <translation>グループで残すファイルが内容の確認後に変更または削除されました: </translation>
    </message>
    <message>
        <source>no other file of its group is sure to keep its data (maybe the same file seen through another mount)</source>
        <translation>グループ内の他のファイルにはデータが確実に残るものがありません (別のマウントから見た同じファイルの可能性があります)</translation>
    </message>
</context>
<context>
    <name>DeleteFilesJob</name>
    <message>
        <source>Delete File</source>
        <translation>ファイルの削除</translation>
    </message>
    <message>
        <source>Deleting: %1 of %2 files</source>
        <translation>削除中: %1 / %2 ファイル</translation>
    </message>
</context>
<context>
    <name>FileProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Copying</source>
        <translation>コピー中</translation>
    </message>
    <message>
        <source>Moving</source>
        <translation>移動中</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>置き換え</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>すべて置き換え</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>すべてスキップ</translation>
    </message>
    <message>
        <source>%1 of %2 files</source>
        <translation>%1 / %2 ファイル</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>The destination already holds
%1
Replace it?</source>
        <translation>保存先には既に
%1
があります。置き換えますか？</translation>
    </message>
    <message>
        <source>Cannot copy
%1
%2</source>
        <translation>コピーできません
%1
%2</translation>
    </message>
    <message>
        <source>Cannot move
%1
%2</source>
        <translation>移動できません
%1
%2</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>%1 %2
%3

Free software under the GNU General Public License, version 3 or later.</source>
        <translation>%1 %2
%3

GNU 一般公衆利用許諾書 (GPL) バージョン 3 以降のもとで提供されるフリーソフトウェアです。</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>Folder List</source>
        <translation>フォルダリスト</translation>
    </message>
    <message>
        <source>Folder Tree</source>
        <translation>フォルダツリー</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message>
        <source>Menu Bar</source>
        <translation>メニューバー</translation>
    </message>
    <message>
        <source>F&amp;ilter</source>
        <translation>フィルタ(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>ツール(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>About Pelmora</source>
        <translation>Pelmora について</translation>
    </message>
</context>
<context>
    <name>StatusMessage</name>
    <message>
        <source>1 file</source>
        <translation>1 個のファイル</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 個のファイル</translation>
    </message>
    <message>
        <source>Ctrl+Z undoes.</source>
        <translation>Ctrl+Z で元に戻せます。</translation>
    </message>
</context>
<context>
    <name>TArchiveNotice</name>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 ほか %2 件</translation>
    </message>
    <message>
        <source>The archive
%1
could not be opened.</source>
        <translation>アーカイブ
%1
を開けませんでした。</translation>
    </message>
    <message>
        <source>The archive
%1
could not be read: %2.</source>
        <translation>アーカイブ
%1
を読み取れませんでした: %2。</translation>
    </message>
    <message>
        <source>The file
%1
is not an archive of a format that can be read.</source>
        <translation>ファイル
%1
は読み取れる形式のアーカイブではありません。</translation>
    </message>
    <message>
        <source>Only part of the archive
%1
was extracted: %2.</source>
        <translation>アーカイブ
%1
の一部だけが展開されました: %2。</translation>
    </message>
    <message>
        <source>the rest of it is damaged</source>
        <translation>残りの部分が破損しています</translation>
    </message>
    <message>
        <source>the rest of its member list is encrypted</source>
        <translation>格納ファイル一覧の残りが暗号化されています</translation>
    </message>
    <message>
        <source>encrypted</source>
        <translation>暗号化</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>破損</translation>
    </message>
    <message>
        <source>over the limit</source>
        <translation>上限超過</translation>
    </message>
    <message>
        <source>not reached</source>
        <translation>未到達</translation>
    </message>
    <message>
        <source>could not be written</source>
        <translation>書き込み失敗</translation>
    </message>
    <message>
        <source>a member whose name cannot be read</source>
        <translation>名前を読み取れないファイル</translation>
    </message>
    <message>
        <source>1 member of %1 was not extracted: %2.</source>
        <translation>%1 のファイル 1 個が展開されませんでした: %2。</translation>
    </message>
    <message>
        <source>%1 members of %2 were not extracted: %3.</source>
        <translation>%2 のファイル %1 個が展開されませんでした: %3。</translation>
    </message>
    <message>
        <source>1 member of %1 has the name of an earlier one and shows as %2.</source>
        <translation>%1 のファイル 1 個は先にあるファイルと同じ名前のため、%2 として表示されます。</translation>
    </message>
    <message>
        <source>%1 members of %2 have the name of an earlier one and show under new names: %3.</source>
        <translation>%2 のファイル %1 個は先にあるファイルと同じ名前のため、新しい名前で表示されます: %3。</translation>
    </message>
</context>
<context>
    <name>TClipboardWatch</name>
    <message>
        <source>Cannot watch the clipboard.</source>
        <translation>クリップボードを監視できません。</translation>
    </message>
</context>
<context>
    <name>TFileCommands</name>
    <message>
        <source>Delete File</source>
        <translation>ファイルの削除</translation>
    </message>
    <message>
        <source>Delete for Good</source>
        <translation>完全に削除</translation>
    </message>
    <message>
        <source>Move or Copy</source>
        <translation>移動またはコピー</translation>
    </message>
    <message>
        <source>Copy files...</source>
        <translation>ファイルをコピー...</translation>
    </message>
    <message>
        <source>Move files...</source>
        <translation>ファイルを移動...</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>はい(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>いいえ(&amp;N)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Destination...</source>
        <translation>保存先...</translation>
    </message>
    <message>
        <source>Copy files</source>
        <translation>ファイルのコピー</translation>
    </message>
    <message>
        <source>Noting the copies for Undo...</source>
        <translation>元に戻すためにコピーを記録しています...</translation>
    </message>
    <message>
        <source>These files could not be deleted:</source>
        <translation>次のファイルを削除できませんでした:</translation>
    </message>
    <message>
        <source>These files were left where they are:</source>
        <translation>次のファイルは元の場所に残されました:</translation>
    </message>
    <message>
        <source>It goes to the trash.</source>
        <translation>ごみ箱に移動されます。</translation>
    </message>
    <message>
        <source>Its volume has no usable trash (%1): it is deleted for good.</source>
        <translation>このボリュームには使用できるごみ箱がありません (%1): 完全に削除されます。</translation>
    </message>
    <message>
        <source>It is deleted for good.</source>
        <translation>完全に削除されます。</translation>
    </message>
    <message>
        <source>Do you delete this file?</source>
        <translation>このファイルを削除しますか？</translation>
    </message>
    <message>
        <source>%1 moved to the trash.</source>
        <translation>%1 をごみ箱に移動しました。</translation>
    </message>
    <message>
        <source>%1 deleted for good.</source>
        <translation>%1 を完全に削除しました。</translation>
    </message>
    <message>
        <source>%1 moved to the trash, %2 deleted for good.</source>
        <translation>%1 をごみ箱に移動し、%2 を完全に削除しました。</translation>
    </message>
    <message>
        <source>%1 copied to %2.</source>
        <translation>%1 を %2 にコピーしました。</translation>
    </message>
    <message>
        <source>%1 moved to %2.</source>
        <translation>%1 を %2 に移動しました。</translation>
    </message>
    <message>
        <source>Groups by look: %1 to delete, %2 kept.</source>
        <translation>見た目のグループ: %1 を削除、%2 を残します。</translation>
    </message>
    <message>
        <source>Groups proven by content: %1 to delete, %2 kept.</source>
        <translation>内容で確認したグループ: %1 を削除、%2 を残します。</translation>
    </message>
    <message>
        <source>It looks like %1, which stays, but is not the same bytes: only what they show was compared.</source>
        <translation>残す %1 と見た目は同じですが、バイト単位では同じではありません（比較したのは表示される内容だけです）。</translation>
    </message>
</context>
<context>
    <name>TFileListCommands</name>
    <message>
        <source>Same Filter...</source>
        <translation>同一フィルタ...</translation>
    </message>
    <message>
        <source>by Size</source>
        <translation>サイズで</translation>
    </message>
    <message>
        <source>by Content</source>
        <translation>内容で</translation>
    </message>
    <message>
        <source>by Name</source>
        <translation>名前で</translation>
    </message>
    <message>
        <source>by Date</source>
        <translation>日付で</translation>
    </message>
    <message>
        <source>by Name(no SP)</source>
        <translation>名前で(空白を除く)</translation>
    </message>
    <message>
        <source>PartNameAs..</source>
        <translation>名前の一部で...</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Select Copies</source>
        <translation>コピーを選択</translation>
    </message>
    <message>
        <source>Keep the Oldest</source>
        <translation>最も古いものを残す</translation>
    </message>
    <message>
        <source>Keep the Newest</source>
        <translation>最も新しいものを残す</translation>
    </message>
    <message>
        <source>Keep the First in the Folder List</source>
        <translation>フォルダリストで先にあるものを残す</translation>
    </message>
    <message>
        <source>Name Filter...</source>
        <translation>名前フィルタ...</translation>
    </message>
    <message>
        <source>Name Partial Strings: </source>
        <translation>名前の部分文字列: </translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>最新の情報に更新</translation>
    </message>
    <message>
        <source>by Length</source>
        <translation>長さで</translation>
    </message>
    <message>
        <source>by Look</source>
        <translation>見た目で</translation>
    </message>
    <message>
        <source>Keep in This Folder</source>
        <translation>このフォルダのものを残す</translation>
    </message>
    <message>
        <source>Files in the folder of the current row are kept first, for the rest of the session</source>
        <translation>現在の行のフォルダにあるファイルを、このセッションの間は優先して残します</translation>
    </message>
    <message>
        <source>Keep the Best Quality</source>
        <translation>最も高画質なものを残す</translation>
    </message>
    <message>
        <source>Files in %1 are now kept first.</source>
        <translation>%1 にあるファイルを優先して残します。</translation>
    </message>
    <message>
        <source>Only for groups by Look: copies by content are of one quality.</source>
        <translation>見た目のグループでのみ使えます: 内容が同じコピーの画質はどれも同じです。</translation>
    </message>
    <message>
        <source>Only for groups proven by content or by look: these only look alike. Use Compare by Content first.</source>
        <translation>内容または見た目で確認したグループでのみ使えます: これらは似ているだけです。先に「内容で比較」を使ってください。</translation>
    </message>
</context>
<context>
    <name>TFileListModel</name>
    <message>
        <source>File Name</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>ATTR</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日付</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>フォルダ</translation>
    </message>
    <message>
        <source>Hard link: the same file as another row of its group, so deleting it frees no space</source>
        <translation>ハードリンク: グループ内の別の行と同じファイルなので、削除しても空き容量は増えません</translation>
    </message>
    <message>
        <source>Maybe the same file seen through another mount: never selected as a copy</source>
        <translation>別のマウントから見た同じファイルの可能性があります: コピーとして選択されることはありません</translation>
    </message>
    <message>
        <source>Proven: the same bytes as the other files of its group</source>
        <translation>確認済み: グループ内の他のファイルとバイト単位で同じです</translation>
    </message>
    <message>
        <source>Only looks alike: its contents were not compared with the other files of its group</source>
        <translation>似ているだけ: グループ内の他のファイルと内容を比較していません</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>長さ</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message>
        <source>Kept: the oldest of its group</source>
        <translation>残す: グループ内で最も古いもの</translation>
    </message>
    <message>
        <source>Kept: the newest of its group</source>
        <translation>残す: グループ内で最も新しいもの</translation>
    </message>
    <message>
        <source>Kept: the first of its group in the folder list</source>
        <translation>残す: グループ内でフォルダリストの先にあるもの</translation>
    </message>
    <message>
        <source>Kept: the best quality of its group (the most pixels, then the higher bit rate, then the larger file)</source>
        <translation>残す: グループ内で最も高画質なもの（画素数、次にビットレート、次にファイルサイズの大きい順）</translation>
    </message>
    <message>
        <source>Kept: the only file of its group</source>
        <translation>残す: グループ内の唯一のファイル</translation>
    </message>
    <message>
        <source>Kept: in %1, the folder you chose to keep files in</source>
        <translation>残す: 残すフォルダとして選んだ %1 にあります</translation>
    </message>
    <message>
        <source>; of those alike by that, its folder comes first in the folder list</source>
        <translation>。その点で同じもののうち、フォルダがフォルダリストの先にあります</translation>
    </message>
    <message>
        <source>; of those alike by that, it is not in a folder named like a backup or a copy</source>
        <translation>。その点で同じもののうち、バックアップやコピーらしい名前のフォルダにありません</translation>
    </message>
    <message>
        <source>; of those alike by that, its path comes first</source>
        <translation>。その点で同じもののうち、パスが先にあります</translation>
    </message>
    <message>
        <source>Proven by look: the same picture or video as the other files of its group, not proven the same bytes</source>
        <translation>見た目で確認済み: グループ内の他のファイルと同じ画像または動画ですが、バイト単位で同じとは確認していません</translation>
    </message>
</context>
<context>
    <name>TFileListPane</name>
    <message>
        <source>%1 folders not found, the first: %2</source>
        <translation>%1 個のフォルダが見つかりません。最初のもの: %2</translation>
    </message>
    <message>
        <source>%1 folders could not be read, the first: %2</source>
        <translation>%1 個のフォルダを読み取れません。最初のもの: %2</translation>
    </message>
    <message>
        <source>by Size</source>
        <translation>サイズで</translation>
    </message>
    <message>
        <source>by Name</source>
        <translation>名前で</translation>
    </message>
    <message>
        <source>by Part of Name</source>
        <translation>名前の一部で</translation>
    </message>
    <message>
        <source>by Name(no SP)</source>
        <translation>名前で(空白を除く)</translation>
    </message>
    <message>
        <source>by Date</source>
        <translation>日付で</translation>
    </message>
    <message>
        <source>by Content</source>
        <translation>内容で</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>1 group</source>
        <translation>1 グループ</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 グループ</translation>
    </message>
    <message>
        <source>Scanning: %1 folders / %2 files (%3 s)</source>
        <translation>走査中: %1 フォルダ / %2 ファイル (%3 秒)</translation>
    </message>
    <message>
        <source>Extracting %1: %2 MB of %3 MB</source>
        <translation>%1 を展開中: %2 MB / %3 MB</translation>
    </message>
    <message>
        <source>Checking content: %1 of %2, %3 of %4 files</source>
        <translation>内容を確認中: %1 / %2、%3 / %4 ファイル</translation>
    </message>
    <message>
        <source>, %1 s left</source>
        <translation>、残り %1 秒</translation>
    </message>
    <message>
        <source>1 folder not found: %2</source>
        <translation>1 個のフォルダが見つかりません: %2</translation>
    </message>
    <message>
        <source>1 folder could not be read: %2</source>
        <translation>1 個のフォルダを読み取れません: %2</translation>
    </message>
    <message>
        <source>Reading media lengths: %1 of %2 files</source>
        <translation>メディアの長さを読み取り中: %1 / %2 ファイル</translation>
    </message>
    <message>
        <source>by Length</source>
        <translation>長さで</translation>
    </message>
    <message>
        <source>Compare by Content</source>
        <translation>内容で比較</translation>
    </message>
    <message>
        <source>These groups only look alike: compare the files shown by their bytes, to keep the groups proven the same</source>
        <translation>これらのグループは似ているだけです: 表示中のファイルをバイト単位で比較し、同一と確認されたグループを残します</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>長さ</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message>
        <source>Select of %1 files (%2)</source>
        <translation>選択: %1 ファイル (%2)</translation>
    </message>
    <message>
        <source>, %1 to free</source>
        <translation>、解放される容量 %1</translation>
    </message>
    <message>
        <source>1 file could not be read: %2</source>
        <translation>1 個のファイルを読み取れません: %2</translation>
    </message>
    <message>
        <source>%1 files could not be read, the first: %2</source>
        <translation>%1 個のファイルを読み取れません。最初のもの: %2</translation>
    </message>
    <message>
        <source>Total : %1 files / %2</source>
        <translation>合計: %1 ファイル / %2</translation>
    </message>
    <message>
        <source>, proven the same</source>
        <translation>、同一と確認済み</translation>
    </message>
    <message>
        <source>, only alike</source>
        <translation>、似ているだけ</translation>
    </message>
    <message>
        <source>%1: %2 of %3</source>
        <translation>%1: %2 / %3</translation>
    </message>
    <message>
        <source>Drive %1 = %2 Free</source>
        <translation>ドライブ %1 = 空き %2</translation>
    </message>
    <message>
        <source>Grouping twins (%1 s)</source>
        <translation>重複をグループ化中 (%1 秒)</translation>
    </message>
    <message>
        <source>by Look</source>
        <translation>見た目で</translation>
    </message>
    <message>
        <source>0 of 1 file matches %2</source>
        <translation>1 個のファイルのうち %2 に合うものは 0 個です</translation>
    </message>
    <message>
        <source>0 of %1 files match %2</source>
        <translation>%1 個のファイルのうち %2 に合うものは 0 個です</translation>
    </message>
    <message>
        <source>Reading pictures: %1 of %2</source>
        <translation>画像を読み取り中: %1 / %2</translation>
    </message>
    <message>
        <source>, look the same</source>
        <translation>、見た目が同じ</translation>
    </message>
</context>
<context>
    <name>TFindCommands</name>
    <message>
        <source>Select...</source>
        <translation>選択...</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>Any Files</source>
        <translation>すべてのファイル</translation>
    </message>
    <message>
        <source>Media Files</source>
        <translation>メディアファイル</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>反転</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>検索</translation>
    </message>
    <message>
        <source>Find+Select</source>
        <translation>検索+選択</translation>
    </message>
    <message>
        <source>List to Clipboard...</source>
        <translation>一覧をクリップボードへ...</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>File+Folder</source>
        <translation>ファイル+フォルダ</translation>
    </message>
    <message>
        <source>No file name below contains &quot;%1&quot; (letter case counts)</source>
        <translation>以下に「%1」を含むファイル名はありません (大文字と小文字を区別)</translation>
    </message>
    <message>
        <source>No file name contains &quot;%1&quot; (letter case counts)</source>
        <translation>「%1」を含むファイル名はありません (大文字と小文字を区別)</translation>
    </message>
    <message>
        <source>A name without extension is not in Use File Type: Setup › Media Tools</source>
        <translation>拡張子のない名前は「使用するファイルの種類」にありません: 設定 › メディアツール</translation>
    </message>
    <message>
        <source>%1 is not in Use File Type: Setup › Media Tools</source>
        <translation>%1 は「使用するファイルの種類」にありません: 設定 › メディアツール</translation>
    </message>
</context>
<context>
    <name>TFolderListCommands</name>
    <message>
        <source>Add FolderList</source>
        <translation>フォルダリストに追加</translation>
    </message>
    <message>
        <source>Sync View</source>
        <translation>表示を同期</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべて選択</translation>
    </message>
    <message>
        <source>Delete in List</source>
        <translation>リストから削除</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>リストをクリア</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>プロパティ</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>スキャン</translation>
    </message>
</context>
<context>
    <name>TFolderListPane</name>
    <message>
        <source>Target Folder</source>
        <translation>対象フォルダ</translation>
    </message>
    <message>
        <source>Recursive</source>
        <translation>サブフォルダ</translation>
    </message>
    <message>
        <source>Round Size</source>
        <translation>サイズの丸め</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>Extension Filter</source>
        <translation>拡張子フィルタ</translation>
    </message>
</context>
<context>
    <name>TFolderTree</name>
    <message>
        <source>New Folder</source>
        <translation>新しいフォルダ</translation>
    </message>
    <message>
        <source>Cannot rename!</source>
        <translation>名前の変更が出来ません！</translation>
    </message>
    <message>
        <source>Computer</source>
        <translation>コンピュータ</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Save the folder list?</source>
        <translation>フォルダリストを保存しますか？</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>破棄</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>プレーヤー</translation>
    </message>
    <message>
        <source>Maker</source>
        <translation>ムービー作成</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>修復</translation>
    </message>
    <message>
        <source>Encoder</source>
        <translation>エンコーダー</translation>
    </message>
    <message>
        <source>Special</source>
        <translation>特殊</translation>
    </message>
    <message>
        <source>Setup...</source>
        <translation>設定...</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>検索</translation>
    </message>
    <message>
        <source>Find+Select</source>
        <translation>検索+選択</translation>
    </message>
</context>
<context>
    <name>TPreviewPane</name>
    <message>
        <source>Could not be read: %1</source>
        <translation>読み取れません: %1</translation>
    </message>
    <message>
        <source>no still: %1</source>
        <translation>静止画がありません: %1</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Making the preview...</source>
        <translation>プレビューを作成中...</translation>
    </message>
    <message>
        <source>Select a picture or video</source>
        <translation>画像または動画を選択してください</translation>
    </message>
</context>
<context>
    <name>TPropForm</name>
    <message>
        <source>Recursive Folder</source>
        <translation>サブフォルダを含める</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>プロパティ</translation>
    </message>
    <message>
        <source>Round Size</source>
        <translation>サイズの丸め</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>バイト</translation>
    </message>
    <message>
        <source>Extension Filter</source>
        <translation>拡張子フィルタ</translation>
    </message>
    <message>
        <source>Folder Path: </source>
        <translation>フォルダのパス: </translation>
    </message>
    <message>
        <source>All media types</source>
        <translation>すべてのメディアの種類</translation>
    </message>
</context>
<context>
    <name>TRenameCommands</name>
    <message>
        <source>Rename...</source>
        <translation>名前の変更...</translation>
    </message>
    <message>
        <source>Rename Prefix...</source>
        <translation>接頭辞の変更...</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Rename File</source>
        <translation>ファイル名の変更</translation>
    </message>
    <message>
        <source>%1 Prefix</source>
        <translation>接頭辞の%1</translation>
    </message>
    <message>
        <source>Prefix: </source>
        <translation>接頭辞: </translation>
    </message>
    <message>
        <source>File: %1 cannot Rename as<byte value="xd"/>
%2</source>
        <translation>ファイル: %1 の名前を次に変更できません<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>A name cannot be empty.</source>
        <translation>名前を空にはできません。</translation>
    </message>
    <message>
        <source>&quot;.&quot; and &quot;..&quot; name folders, not files.</source>
        <translation>「.」と「..」はフォルダを指す名前で、ファイル名にはできません。</translation>
    </message>
    <message>
        <source>A name cannot hold &quot;/&quot;.</source>
        <translation>名前に「/」は使えません。</translation>
    </message>
    <message>
        <source>The name is taken: something in the folder has it already.</source>
        <translation>その名前はフォルダ内で既に使われています。</translation>
    </message>
    <message>
        <source>The folder is read-only for you.</source>
        <translation>このフォルダには書き込み権限がありません。</translation>
    </message>
    <message>
        <source>The disk is read-only.</source>
        <translation>このディスクは読み取り専用です。</translation>
    </message>
    <message>
        <source>The name is too long.</source>
        <translation>名前が長すぎます。</translation>
    </message>
    <message>
        <source>The file is no longer there.</source>
        <translation>ファイルがもうありません。</translation>
    </message>
    <message>
        <source>%1 renamed.</source>
        <translation>%1 の名前を変更しました。</translation>
    </message>
</context>
<context>
    <name>TSetupForm</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Setup...</source>
        <translation>設定...</translation>
    </message>
    <message>
        <source>General</source>
        <translation>全般</translation>
    </message>
    <message>
        <source>Media Tools</source>
        <translation>メディアツール</translation>
    </message>
    <message>
        <source>Special...</source>
        <translation>特殊...</translation>
    </message>
    <message>
        <source>Folder Property Default Setup</source>
        <translation>フォルダプロパティの既定値</translation>
    </message>
    <message>
        <source>Recursive SubFolder...</source>
        <translation>サブフォルダを含める...</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>バイト</translation>
    </message>
    <message>
        <source>Extension List:</source>
        <translation>拡張子リスト:</translation>
    </message>
    <message>
        <source>Round Size</source>
        <translation>サイズの丸め</translation>
    </message>
    <message>
        <source>Clipboard Observation</source>
        <translation>クリップボードの監視</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Copy Find Text</source>
        <translation>検索文字列をコピー</translation>
    </message>
    <message>
        <source>Copy and Run Find</source>
        <translation>コピーして検索を実行</translation>
    </message>
    <message>
        <source>Show archives in the folder tree</source>
        <translation>フォルダツリーにアーカイブを表示する</translation>
    </message>
    <message>
        <source>Delete moves files to the trash</source>
        <translation>削除時にファイルをごみ箱に移動する</translation>
    </message>
    <message>
        <source>Player: </source>
        <translation>プレーヤー: </translation>
    </message>
    <message>
        <source>Use File Type:</source>
        <translation>使用するファイルの種類:</translation>
    </message>
    <message>
        <source>Movie Make: </source>
        <translation>ムービー作成: </translation>
    </message>
    <message>
        <source>File Editor: </source>
        <translation>ファイルエディタ: </translation>
    </message>
    <message>
        <source>Encoder: </source>
        <translation>エンコーダー: </translation>
    </message>
    <message>
        <source>Special Tools</source>
        <translation>特殊ツール</translation>
    </message>
    <message>
        <source>Skip Popup</source>
        <translation>ポップアップをスキップ</translation>
    </message>
    <message>
        <source>Auto Delete</source>
        <translation>自動削除</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ミリ秒</translation>
    </message>
    <message>
        <source>Tool 1: </source>
        <translation>ツール 1: </translation>
    </message>
    <message>
        <source>Tool 2: </source>
        <translation>ツール 2: </translation>
    </message>
    <message>
        <source>Wait: </source>
        <translation>待機: </translation>
    </message>
    <message>
        <source>Programs (*)</source>
        <translation>プログラム (*)</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Length step: </source>
        <translation>長さの刻み: </translation>
    </message>
    <message>
        <source>Not installed: %1</source>
        <translation>インストールされていません: %1</translation>
    </message>
    <message>
        <source>Watching the clipboard needs an X11 session or XWayland.</source>
        <translation>クリップボードの監視には X11 セッションか XWayland が必要です。</translation>
    </message>
    <message>
        <source>strict</source>
        <translation>厳密</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>loose</source>
        <translation>緩やか</translation>
    </message>
    <message>
        <source>%1 (%2 of 64 bits may differ)</source>
        <translation>%1（64 ビット中 %2 ビットまで違ってよい）</translation>
    </message>
    <message>
        <source>by Look: </source>
        <translation>見た目で: </translation>
    </message>
</context>
<context>
    <name>TToolCommands</name>
    <message>
        <source>Media Player...</source>
        <translation>メディアプレーヤー...</translation>
    </message>
    <message>
        <source>Movie Maker...</source>
        <translation>ムービーメーカー...</translation>
    </message>
    <message>
        <source>Media File Editor...</source>
        <translation>メディアファイルエディタ...</translation>
    </message>
    <message>
        <source>Media Encoder...</source>
        <translation>メディアエンコーダー...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Open by Player</source>
        <translation>プレーヤーで開く</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>ツール</translation>
    </message>
    <message>
        <source>No program is set for this tool: choose one in Setup › Media Tools.</source>
        <translation>このツールにはプログラムが設定されていません: 設定 › メディアツール で選択してください。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not installed: install it or choose another program in Setup › Media Tools.</source>
        <translation>「%1」はインストールされていません: インストールするか、設定 › メディアツール で別のプログラムを選択してください。</translation>
    </message>
</context>
<context>
    <name>TTreeCommands</name>
    <message>
        <source>Add FolderList</source>
        <translation>フォルダリストに追加</translation>
    </message>
    <message>
        <source>Cat FolderList</source>
        <translation>フォルダリストに連結</translation>
    </message>
    <message>
        <source>NewFolder</source>
        <translation>新しいフォルダ</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名前の変更</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>削除...</translation>
    </message>
    <message>
        <source>Refresh Files...</source>
        <translation>ファイルを更新...</translation>
    </message>
</context>
<context>
    <name>TUndoCommands</name>
    <message>
        <source>Undo Delete</source>
        <translation>削除を元に戻す</translation>
    </message>
    <message>
        <source>Undo Move</source>
        <translation>移動を元に戻す</translation>
    </message>
    <message>
        <source>Undo Copy</source>
        <translation>コピーを元に戻す</translation>
    </message>
    <message>
        <source>Undo Rename</source>
        <translation>名前の変更を元に戻す</translation>
    </message>
    <message>
        <source>Undo Rename Prefix</source>
        <translation>接頭辞の変更を元に戻す</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Taking the last command back...</source>
        <translation>直前の操作を元に戻しています...</translation>
    </message>
    <message>
        <source>These files were left as they are:</source>
        <translation>次のファイルはそのまま残されました:</translation>
    </message>
    <message>
        <source>%1: %2 as they were before.</source>
        <translation>%1: %2 を元の状態に戻しました。</translation>
    </message>
</context>
<context>
    <name>Volumes</name>
    <message>
        <source>File System</source>
        <translation>ファイルシステム</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>ホーム</translation>
    </message>
</context>
</TS>
