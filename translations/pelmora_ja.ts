<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>DeleteFilesJob</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copying</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TClipboardWatch</name>
    <message>
        <source>Cannot watch the clipboard.</source>
        <translation>SetClipboardViewer() に失敗しました</translation>
    </message>
</context>
<context>
    <name>TFileCommands</name>
    <message>
        <source>Delete File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete for Good</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move or Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy files...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move files...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noting the copies for Undo...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFileListCommands</name>
    <message>
        <source>Refreash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same Filter...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by Name(no SP)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PartNameAs..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Copies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the Oldest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the Newest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the First in the Folder List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name Filter...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name Partial Strings: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFileListModel</name>
    <message>
        <source>File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ATTR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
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
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFindCommands</name>
    <message>
        <source>Select...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find+Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List to Clipboard...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File+Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFolderListCommands</name>
    <message>
        <source>Add FolderList</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete in List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Property</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFolderListPane</name>
    <message>
        <source>Target Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recursive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extention Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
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
    <message>
        <source>Computer</source>
        <translation type="unfinished"></translation>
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
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Special</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find+Select</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TPropForm</name>
    <message>
        <source>Recursive Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Property</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extension Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder Path: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TRenameCommands</name>
    <message>
        <source>Rename...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename Prefix...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSetupForm</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Special...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder Property Default Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recursive SubFolder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extension List:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clipboard Observation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Find Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy and Run Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show archives in the folder tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete moves files to the trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Player: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use File Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie Make: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Editor: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoder: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Special Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip Popup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool 1: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool 2: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programs (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TToolCommands</name>
    <message>
        <source>Media Player...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie Maker...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media File Editor...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Encoder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open by Player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTreeCommands</name>
    <message>
        <source>Add FolderList</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cat FolderList</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NewFolder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh Files...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TUndoCommands</name>
    <message>
        <source>Undo Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo Rename Prefix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Taking the last command back...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Volumes</name>
    <message>
        <source>File System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
