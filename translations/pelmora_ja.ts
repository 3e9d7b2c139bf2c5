<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>TClipboardWatch</name>
    <message>
        <source>Cannot watch the clipboard.</source>
        <translation>SetClipboardViewer() に失敗しました</translation>
    </message>
</context>
<context>
    <name>TFileListPane</name>
    <message>
        <source>1 folder not found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folders not found, the first: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 folder could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folders could not be read, the first: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Part of Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Name(no SP)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Content</source>
        <translation type="unfinished"></translation>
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
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Save the folder list?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
