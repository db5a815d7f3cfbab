<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AudioImagePlayer</name>
    <message>
        <source>Screenshot with voice</source>
        <translation>Screenshot with voice</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>This file is damaged or is not a screenshot with voice: %1</source>
        <translation>This file is damaged or is not a screenshot with voice: %1</translation>
    </message>
    <message>
        <source>The voice comment of this file cannot be played.</source>
        <translation>The voice comment of this file cannot be played.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>Autorization</name>
    <message>
        <source>History</source>
        <translation>History</translation>
    </message>
    <message>
        <source>The service did not open the history.</source>
        <translation>The service did not open the history.</translation>
    </message>
    <message>
        <source>The history could not be opened: %1</source>
        <translation>The history could not be opened: %1</translation>
    </message>
    <message>
        <source>Confirm password is empty</source>
        <translation>Please confirm your password</translation>
    </message>
    <message>
        <source>E-mail is not valid</source>
        <translation>Please enter a valid E-mail address</translation>
    </message>
    <message>
        <source>Email not specified</source>
        <translation>Please enter a valid E-mail address</translation>
    </message>
    <message>
        <source>Error start socket</source>
        <translation>Error: Failed to start socket</translation>
    </message>
    <message>
        <source>Feedback not specified</source>
        <translation>Please enter your feedback</translation>
    </message>
    <message>
        <source>Internet connect not found</source>
        <translation>Internet connection not found</translation>
    </message>
    <message>
        <source>No password</source>
        <translation>Please enter a password</translation>
    </message>
    <message>
        <source>Password is empty</source>
        <translation>The password field is empty</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>These passwords do not match</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Invalid password</translation>
    </message>
    <message>
        <source>Your review posted!</source>
        <translation>Thanks for you comment, we will get in touch soon.</translation>
    </message>
    <message>
        <source>The password must have at least %1 characters.</source>
        <translation>The password must have at least %1 characters.</translation>
    </message>
</context>
<context>
    <name>AutorizationWidget</name>
    <message>
        <source>Zelto lives in the tray: click its icon to capture the screen.</source>
        <translation>Zelto lives in the tray: click its icon to capture the screen.</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Enter to zelto</source>
        <translation>Start using Zelto</translation>
    </message>
    <message>
        <source>Form</source>
        <translation type="vanished">Form</translation>
    </message>
    <message>
        <source>Zelto registration</source>
        <translation>Zelto registration</translation>
    </message>
    <message>
        <source>Login in using one of the social network, or enter the username and password from zelto</source>
        <translation>Login using your preferred social network, or enter your Zelto username and password</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Proxy settings</source>
        <translation>Proxy settings</translation>
    </message>
    <message>
        <source>Registration</source>
        <translation>Sign Up</translation>
    </message>
    <message>
        <source>Wellcome to Zelto,</source>
        <translation>Welcome to Zelto,</translation>
    </message>
    <message>
        <source>You can also log in using your account on the social networks</source>
        <translation>You can also log in using your account on the social networks</translation>
    </message>
</context>
<context>
    <name>CaptureTips</name>
    <message>
        <source>Drag</source>
        <translation>Drag</translation>
    </message>
    <message>
        <source>select an area, then drag outside it to resize</source>
        <translation>select an area, then drag outside it to resize</translation>
    </message>
    <message>
        <source>line, arrow, pen, marker, text</source>
        <translation>line, arrow, pen, marker, text</translation>
    </message>
    <message>
        <source>rectangle, ellipse, counter, blur, blackout</source>
        <translation>rectangle, ellipse, counter, blur, blackout</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>move and transform</source>
        <translation>move and transform</translation>
    </message>
    <message>
        <source>undo / redo</source>
        <translation>undo / redo</translation>
    </message>
    <message>
        <source>copy the capture</source>
        <translation>copy the capture</translation>
    </message>
    <message>
        <source>save it to a file</source>
        <translation>save it to a file</translation>
    </message>
    <message>
        <source>Ctrl+Enter, right click</source>
        <translation>Ctrl+Enter, right click</translation>
    </message>
    <message>
        <source>publish and copy the link</source>
        <translation>publish and copy the link</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>cancel</translation>
    </message>
    <message>
        <source>Quick keys</source>
        <translation>Quick keys</translation>
    </message>
    <message>
        <source>The toolbar beside the selection offers the same with the mouse. These tips are under Help in the tray menu.</source>
        <translation>The toolbar beside the selection offers the same with the mouse. These tips are under Help in the tray menu.</translation>
    </message>
</context>
<context>
    <name>Core</name>
    <message>
        <source>File not found</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Support and Help</source>
        <translation>Support and Help</translation>
    </message>
    <message>
        <source>News about Zelto updates appear in our channel: &lt;a href=&quot;https://zelto.app/news&quot;&gt;zelto.app/news&lt;/a&gt;.&lt;br&gt;&lt;br&gt;If something does not work, tell us there or write to &lt;a href=&quot;mailto:support@zelto.app&quot;&gt;support@zelto.app&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Answers to common questions: &lt;a href=&quot;https://help.zelto.app&quot;&gt;help.zelto.app&lt;/a&gt;</source>
        <translation type="vanished">News about Zelto updates appear in our channel: &lt;a href=&quot;https://zelto.app/news&quot;&gt;zelto.app/news&lt;/a&gt;.&lt;br&gt;&lt;br&gt;If something does not work, tell us there or write to &lt;a href=&quot;mailto:support@zelto.app&quot;&gt;support@zelto.app&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Answers to common questions: &lt;a href=&quot;https://help.zelto.app&quot;&gt;help.zelto.app&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Zelto is already running.</source>
        <translation>Zelto is already running.</translation>
    </message>
    <message>
        <source>The file could not be saved to %1</source>
        <translation>The file could not be saved to %1</translation>
    </message>
    <message>
        <source>Zelto - Error</source>
        <translation type="vanished">Zelto - Error</translation>
    </message>
    <message>
        <source>Your settings could not be opened, so changes made now will not be kept after Zelto quits.

%1</source>
        <translation>Your settings could not be opened, so changes made now will not be kept after Zelto quits.

%1</translation>
    </message>
    <message>
        <source>Your settings file was damaged, so Zelto started with the default settings: log in again and check your hotkeys.

The damaged file is kept as %1</source>
        <translation>Your settings file was damaged, so Zelto started with the default settings: log in again and check your hotkeys.

The damaged file is kept as %1</translation>
    </message>
    <message>
        <source>Your settings file cannot be written, so changes made now will not be kept after Zelto quits.

%1</source>
        <translation>Your settings file cannot be written, so changes made now will not be kept after Zelto quits.

%1</translation>
    </message>
    <message>
        <source>Autorization</source>
        <translation>Authorization</translation>
    </message>
    <message>
        <source>Capture fragment</source>
        <translation>Capture fragment</translation>
    </message>
    <message>
        <source>Capture fullscreen</source>
        <translation>Capture fullscreen</translation>
    </message>
    <message>
        <source>Copy last link</source>
        <translation>Copy last link</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation type="vanished">Full screen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>History</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Internet is not available. Save file to disk ?</source>
        <translation>Not internet connection available. Do you want to save to disk?</translation>
    </message>
    <message>
        <source>Open last link</source>
        <translation>Open last link</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Select a folder</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Link copied</source>
        <translation>Link copied</translation>
    </message>
    <message>
        <source>Upload failed</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>Open image…</source>
        <translation>Open image…</translation>
    </message>
    <message>
        <source>Open image</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>The image could not be opened:</source>
        <translation>The image could not be opened:</translation>
    </message>
    <message>
        <source>Internet is not available</source>
        <translation>Internet is not available</translation>
    </message>
    <message>
        <source>The capture was not uploaded: %1
Save file to disk ?</source>
        <translation>The capture was not uploaded: %1
Save file to disk ?</translation>
    </message>
    <message>
        <source>Show the capture tips again</source>
        <translation>Show the capture tips again</translation>
    </message>
    <message>
        <source>The voice comment could not be added to the capture; it goes out without it.</source>
        <translation>The voice comment could not be added to the capture; it goes out without it.</translation>
    </message>
    <message>
        <source>The capture with its voice comment could not be saved to %1; it is saved as an image instead.</source>
        <translation>The capture with its voice comment could not be saved to %1; it is saved as an image instead.</translation>
    </message>
</context>
<context>
    <name>DropboxAuth</name>
    <message>
        <source>Dropbox did not tell the account&apos;s name: %1</source>
        <translation>Dropbox did not tell the account&apos;s name: %1</translation>
    </message>
</context>
<context>
    <name>ErrorWidget</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Zelto - Error</source>
        <translation>Zelto - Error</translation>
    </message>
</context>
<context>
    <name>HandleCurlUpload</name>
    <message>
        <source>The files could not be packed into an archive: %1</source>
        <translation>The files could not be packed into an archive: %1</translation>
    </message>
    <message>
        <source>There are no files to upload.</source>
        <translation>There are no files to upload.</translation>
    </message>
    <message>
        <source>libcurl could not be loaded: %1</source>
        <translation>libcurl could not be loaded: %1</translation>
    </message>
</context>
<context>
    <name>HandleDropboxUpload</name>
    <message>
        <source>Dropbox account is not auth</source>
        <translation>Dropbox account is not auth</translation>
    </message>
    <message>
        <source>Dropbox did not answer in time</source>
        <translation>Dropbox did not answer in time</translation>
    </message>
    <message>
        <source>The files could not be packed into an archive: %1</source>
        <translation>The files could not be packed into an archive: %1</translation>
    </message>
</context>
<context>
    <name>HandleFTPUpload</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>FTP connection is avaliable</source>
        <translation>FTP connection is avaliable</translation>
    </message>
    <message>
        <source>FTP host is null</source>
        <translation>FTP host is null</translation>
    </message>
    <message>
        <source>Well done</source>
        <translation>Well done</translation>
    </message>
</context>
<context>
    <name>HandleSFTPUpload</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>SFTP connection is avaliable</source>
        <translation>SFTP connection is avaliable</translation>
    </message>
    <message>
        <source>SFTP host is null</source>
        <translation>SFTP host is null</translation>
    </message>
    <message>
        <source>Well done</source>
        <translation>Well done</translation>
    </message>
    <message>
        <source>The host key could not be stored: %1</source>
        <translation>The host key could not be stored: %1</translation>
    </message>
    <message>
        <source>The host key of %1 has changed; it is now %2. The connection was refused: if the server&apos;s key was replaced on purpose, remove its old entry from %3.</source>
        <translation>The host key of %1 has changed; it is now %2. The connection was refused: if the server&apos;s key was replaced on purpose, remove its old entry from %3.</translation>
    </message>
    <message>
        <source>The host key of %1 was not accepted.</source>
        <translation>The host key of %1 was not accepted.</translation>
    </message>
</context>
<context>
    <name>HandlerUpload</name>
    <message>
        <source>There are no files to upload.</source>
        <translation>There are no files to upload.</translation>
    </message>
    <message>
        <source>Uploading to %1 is not available in this version of Zelto.</source>
        <translation type="vanished">Uploading to %1 is not available in this version of Zelto.</translation>
    </message>
    <message>
        <source>The answer of the service could not be read.</source>
        <translation>The answer of the service could not be read.</translation>
    </message>
    <message>
        <source>The files could not be packed into an archive: %1</source>
        <translation>The files could not be packed into an archive: %1</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>%1 could not be read: %2</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>No file was uploaded (%1): %2</source>
        <translation>No file was uploaded (%1): %2</translation>
    </message>
    <message>
        <source>These files were not uploaded: %1</source>
        <translation>These files were not uploaded: %1</translation>
    </message>
    <message>
        <source>The file is larger than your account allows.</source>
        <translation>The file is larger than your account allows.</translation>
    </message>
    <message>
        <source>You are not logged in to Zelto: log in and try again.</source>
        <translation>You are not logged in to Zelto: log in and try again.</translation>
    </message>
</context>
<context>
    <name>HelpText</name>
    <message>
        <source>not set</source>
        <translation>not set</translation>
    </message>
    <message>
        <source>News about Zelto updates appear in our channel: &lt;a href=&quot;https://zelto.app/news&quot;&gt;zelto.app/news&lt;/a&gt;.&lt;br&gt;&lt;br&gt;If something does not work, tell us there or write to &lt;a href=&quot;mailto:support@zelto.app&quot;&gt;support@zelto.app&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Answers to common questions: &lt;a href=&quot;https://help.zelto.app&quot;&gt;help.zelto.app&lt;/a&gt;</source>
        <translation>News about Zelto updates appear in our channel: &lt;a href=&quot;https://zelto.app/news&quot;&gt;zelto.app/news&lt;/a&gt;.&lt;br&gt;&lt;br&gt;If something does not work, tell us there or write to &lt;a href=&quot;mailto:support@zelto.app&quot;&gt;support@zelto.app&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Answers to common questions: &lt;a href=&quot;https://help.zelto.app&quot;&gt;help.zelto.app&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>Hotkeys</translation>
    </message>
    <message>
        <source>capture an area</source>
        <translation>capture an area</translation>
    </message>
    <message>
        <source>capture the whole screen</source>
        <translation>capture the whole screen</translation>
    </message>
    <message>
        <source>capture the whole screen and publish it at once</source>
        <translation>capture the whole screen and publish it at once</translation>
    </message>
    <message>
        <source>In the capture window</source>
        <translation>In the capture window</translation>
    </message>
    <message>
        <source>Drag</source>
        <translation>Drag</translation>
    </message>
    <message>
        <source>select an area, then drag outside it to resize</source>
        <translation>select an area, then drag outside it to resize</translation>
    </message>
    <message>
        <source>line, arrow, pen, marker, text</source>
        <translation>line, arrow, pen, marker, text</translation>
    </message>
    <message>
        <source>rectangle, ellipse, counter, blur, blackout</source>
        <translation>rectangle, ellipse, counter, blur, blackout</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>move and transform</source>
        <translation>move and transform</translation>
    </message>
    <message>
        <source>Shift while drawing</source>
        <translation>Shift while drawing</translation>
    </message>
    <message>
        <source>straight lines, squares and circles</source>
        <translation>straight lines, squares and circles</translation>
    </message>
    <message>
        <source>Ctrl while drawing</source>
        <translation>Ctrl while drawing</translation>
    </message>
    <message>
        <source>filled rectangles and ellipses</source>
        <translation>filled rectangles and ellipses</translation>
    </message>
    <message>
        <source>undo, redo</source>
        <translation>undo, redo</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>remove the chosen shape</source>
        <translation>remove the chosen shape</translation>
    </message>
    <message>
        <source>copy the capture</source>
        <translation>copy the capture</translation>
    </message>
    <message>
        <source>save it to a file</source>
        <translation>save it to a file</translation>
    </message>
    <message>
        <source>Ctrl+Enter, right click</source>
        <translation>Ctrl+Enter, right click</translation>
    </message>
    <message>
        <source>publish and copy the link</source>
        <translation>publish and copy the link</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>cancel</translation>
    </message>
</context>
<context>
    <name>HookKeybord</name>
    <message>
        <source>Another program already uses the hotkey %1, so it does not start a capture. Choose another combination in the settings.</source>
        <translation>Another program is already using the hotkey %1, so it cannot start a capture. Please choose a different combination in the settings.</translation>
    </message>
</context>
<context>
    <name>HostKeyDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Trust</source>
        <translation>Trust</translation>
    </message>
    <message>
        <source>Unknown SFTP server</source>
        <translation>Unknown SFTP server</translation>
    </message>
    <message>
        <source>The server %1 (port %2) is not known yet. Its key fingerprint is

%3

Trust it only if this is the fingerprint of your server. A trusted key is remembered in ~/.ssh/known_hosts.</source>
        <translation>The server %1 (port %2) is not known yet. Its key fingerprint is

%3

Trust it only if this is the fingerprint of your server. A trusted key is remembered in ~/.ssh/known_hosts.</translation>
    </message>
</context>
<context>
    <name>LocalServiceOffer</name>
    <message>
        <source>Zelto service on this computer</source>
        <translation>Zelto service on this computer</translation>
    </message>
    <message>
        <source>A Zelto service runs on this computer at %1. Upload your captures there?</source>
        <translation>A Zelto service runs on this computer at %1. Upload your captures there?</translation>
    </message>
    <message>
        <source>It can be changed later in Settings, Authorization. Its CA file: %1</source>
        <translation>It can be changed later in Settings, Authorization. Its CA file: %1</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>NetworkExchange</name>
    <message>
        <source>Max upload total size </source>
        <translation>Maximum upload size </translation>
    </message>
    <message>
        <source>mb</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>PortalScreenshot</name>
    <message>
        <source>Zelto cannot read the screen: there is no D-Bus session bus, so the desktop portal (xdg-desktop-portal) cannot be asked for a screenshot.</source>
        <translation>Zelto cannot read the screen: there is no D-Bus session bus, so the desktop portal (xdg-desktop-portal) cannot be asked for a screenshot.</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: no desktop portal answers on the session bus. Install xdg-desktop-portal and the back end of your desktop (xdg-desktop-portal-gnome, -kde or -wlr).</source>
        <translation>Zelto cannot read the screen: no desktop portal answers on the session bus. Install xdg-desktop-portal and the back end of your desktop (xdg-desktop-portal-gnome, -kde or -wlr).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal has no Screenshot back end for this desktop. Install xdg-desktop-portal-gnome, -kde or -wlr (the one for your desktop).</source>
        <translation>Zelto cannot read the screen: the desktop portal has no Screenshot back end for this desktop. Install xdg-desktop-portal-gnome, -kde or -wlr (the one for your desktop).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal did not answer.</source>
        <translation>Zelto cannot read the screen: the desktop portal did not answer.</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal failed (%1).</source>
        <translation>Zelto cannot read the screen: the desktop portal failed (%1).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal&apos;s Screenshot back end did not answer within %1 s (is xdg-desktop-portal-gnome, -kde or -wlr running?).</source>
        <translation>Zelto cannot read the screen: the desktop portal&apos;s Screenshot back end did not answer within %1 s (is xdg-desktop-portal-gnome, -kde or -wlr running?).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the screenshot was refused (by you, or by the desktop&apos;s privacy settings).</source>
        <translation>Zelto cannot read the screen: the screenshot was refused (by you, or by the desktop&apos;s privacy settings).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal could not take the screenshot.</source>
        <translation>Zelto cannot read the screen: the desktop portal could not take the screenshot.</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal&apos;s screenshot (%1) could not be read.</source>
        <translation>Zelto cannot read the screen: the desktop portal&apos;s screenshot (%1) could not be read.</translation>
    </message>
</context>
<context>
    <name>ProxyForm</name>
    <message>
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>Zelto - Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>User:</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>Authentication required</source>
        <translation>Authentication required</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Connection interrupted</translation>
    </message>
    <message>
        <source>Content access denied</source>
        <translation>Content access denied</translation>
    </message>
    <message>
        <source>Content not found</source>
        <translation>Connection not found</translation>
    </message>
    <message>
        <source>Content operation not permitted</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>Content re send</source>
        <translation>Content resubmitted</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>Host not found</source>
        <translation>Host not found</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>No error</source>
        <translation>No errors</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Operation cancelled</translation>
    </message>
    <message>
        <source>Protocol invalid operation</source>
        <translation>Unknown operator protocol</translation>
    </message>
    <message>
        <source>Protocol unknown</source>
        <translation>Unknown protocol</translation>
    </message>
    <message>
        <source>ProtocolFailure</source>
        <translation>Protocol failure</translation>
    </message>
    <message>
        <source>Proxy authentication required</source>
        <translation>Proxy authentication required</translation>
    </message>
    <message>
        <source>Proxy connection closed</source>
        <translation>Proxy connection closed</translation>
    </message>
    <message>
        <source>Proxy connection refused</source>
        <translation>Proxy connection refused</translation>
    </message>
    <message>
        <source>Proxy not found</source>
        <translation>Proxy not found</translation>
    </message>
    <message>
        <source>Proxy timeout</source>
        <translation>Proxy timeout</translation>
    </message>
    <message>
        <source>Remote host closed</source>
        <translation>The remote host closed the connection</translation>
    </message>
    <message>
        <source>Ssl handshake failed</source>
        <translation>SSL Handshake failed</translation>
    </message>
    <message>
        <source>Temporary network failure</source>
        <translation>Temporary network failure</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>Uncknown error</source>
        <translation> Unknown error</translation>
    </message>
    <message>
        <source>Unknown content</source>
        <translation>Unknown connection соединение</translation>
    </message>
    <message>
        <source>Unknown network</source>
        <translation> Unknown network</translation>
    </message>
    <message>
        <source>Unknown proxy</source>
        <translation> Unknown proxy</translation>
    </message>
</context>
<context>
    <name>QDropboxAuth</name>
    <message>
        <source>Zelto cannot receive Dropbox&apos;s answer: port %1 on 127.0.0.1 is taken (%2). Close the program that uses it and try again.</source>
        <translation>Zelto cannot receive Dropbox&apos;s answer: port %1 on 127.0.0.1 is taken (%2). Close the program that uses it and try again.</translation>
    </message>
    <message>
        <source>Dropbox access was not granted.</source>
        <translation>Dropbox access was not granted.</translation>
    </message>
    <message>
        <source>Dropbox access was not granted: %1</source>
        <translation>Dropbox access was not granted: %1</translation>
    </message>
    <message>
        <source>Dropbox did not answer within 5 minutes; try again.</source>
        <translation>Dropbox did not answer within 5 minutes; try again.</translation>
    </message>
    <message>
        <source>Dropbox refused the authorisation: %1</source>
        <translation>Dropbox refused the authorisation: %1</translation>
    </message>
</context>
<context>
    <name>QDropboxFile</name>
    <message>
        <source>the Dropbox login has expired; connect the account again</source>
        <translation>the Dropbox login has expired; connect the account again</translation>
    </message>
</context>
<context>
    <name>RegistrationForm</name>
    <message>
        <source>Recovery password</source>
        <translation>Forgot your password?</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Confirm your password</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Enter to zelto</source>
        <translation>Go to Zelto</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Zelto</source>
        <translation type="vanished">Zelto</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Login in using one of the social network, or enter the username and password from zelto</source>
        <translation>Log in using your preferred social network or enter your Zelto username and password</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Start use zelto</source>
        <translation>Start using Zelto</translation>
    </message>
    <message>
        <source>Try set a proxy settings</source>
        <translation>Set your proxy settings</translation>
    </message>
    <message>
        <source>Welcome to Zelto!</source>
        <translation>Welcome to Zelto!</translation>
    </message>
</context>
<context>
    <name>SandboxPermissions</name>
    <message>
        <source>Все необходимые разрешения предоставлены ✓</source>
        <translation>Все необходимые разрешения предоставлены ✓</translation>
    </message>
    <message>
        <source>Требуется %1 из %2 разрешений</source>
        <translation>Требуется %1 из %2 разрешений</translation>
    </message>
</context>
<context>
    <name>SelectSettingsKeyWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Set new hotkey with ⇧ or ⌘, or Esс for cancel.</source>
        <translation>Set new hotkey with ⇧ or ⌘, or press Esс to cancel.</translation>
    </message>
</context>
<context>
    <name>ServiceProbe</name>
    <message>
        <source>The address must look like https://zelto.example.org.</source>
        <translation>The address must look like https://zelto.example.org.</translation>
    </message>
    <message>
        <source>The certificate of %1 is not trusted: %2. Name the CA file that signed it.</source>
        <translation>The certificate of %1 is not trusted: %2. Name the CA file that signed it.</translation>
    </message>
    <message>
        <source>%1 cannot be reached: %2</source>
        <translation>%1 cannot be reached: %2</translation>
    </message>
    <message>
        <source>%1 answers. Log in to use it.</source>
        <translation>%1 answers. Log in to use it.</translation>
    </message>
    <message>
        <source>%1 answers, but refuses your account: log in again.</source>
        <translation>%1 answers, but refuses your account: log in again.</translation>
    </message>
    <message>
        <source>%1 answers and accepts your account.</source>
        <translation>%1 answers and accepts your account.</translation>
    </message>
    <message>
        <source>%1 answers, but not as a Zelto service (HTTP %2).</source>
        <translation>%1 answers, but not as a Zelto service (HTTP %2).</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Zelto - Settings</source>
        <translation type="vanished">Zelto - Settings</translation>
    </message>
    <message>
        <source>Autorization</source>
        <translation>Authorization</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Hot keys</source>
        <translation>Hot Keys</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Quality image</source>
        <translation>Image quality</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Additionally</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>Run at system startup</source>
        <translation>Run application at system Startup</translation>
    </message>
    <message>
        <source>Use proxy server</source>
        <translation>Use a proxy</translation>
    </message>
    <message>
        <source>Keep a copy of screenshot to folder</source>
        <translation>Save a copy to the selected folder</translation>
    </message>
    <message>
        <source>Show process upload server</source>
        <translation>Show upload process to server</translation>
    </message>
    <message>
        <source>Show info window after uploading on server</source>
        <translation>Show information window after download</translation>
    </message>
    <message>
        <source>Receive a direct link to a screenshot or a file</source>
        <translation>Get a direct link to a screenshot or file</translation>
    </message>
    <message>
        <source>Show magnifier</source>
        <translation>Show magnifier</translation>
    </message>
    <message>
        <source>Prevent the closure of the window screenshot</source>
        <translation>Prevent the screenshot window from closing</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>Unavailable</translation>
    </message>
    <message>
        <source> to </source>
        <translation>from</translation>
    </message>
    <message>
        <source>Hot key</source>
        <translation>Hot Keys</translation>
    </message>
    <message>
        <source>Hoot key</source>
        <translation type="vanished">Hot Keys</translation>
    </message>
    <message>
        <source>Upload to:</source>
        <translation>Upload to:</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>Service address</source>
        <translation>Service address</translation>
    </message>
    <message>
        <source>CA certificate</source>
        <translation>CA certificate</translation>
    </message>
    <message>
        <source>Only for a service with its own certificate</source>
        <translation>Only for a service with its own certificate</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Upload path</source>
        <translation>Upload path</translation>
    </message>
    <message>
        <source>Base url</source>
        <translation>Base url</translation>
    </message>
    <message>
        <source>When an error occurs upload file to zelto</source>
        <translation>When an error occurs upload file to zelto</translation>
    </message>
    <message>
        <source>Check FTP connect</source>
        <translation>Check connection</translation>
    </message>
    <message>
        <source>Dropbox auth</source>
        <translation>Connect Dropbox</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt)</source>
        <translation>Certificates (*.pem *.crt)</translation>
    </message>
    <message>
        <source>to</source>
        <translation>of</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Announce links and failed uploads on the desktop</source>
        <translation>Announce links and failed uploads on the desktop</translation>
    </message>
    <message>
        <source>Show the keys card at the next capture</source>
        <translation>Show the keys card at the next capture</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Fragment screen</source>
        <translation>Fragment screen</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Quick full screen</source>
        <translation>Quick full screen</translation>
    </message>
    <message>
        <source>Copy screenshot to the clipboard</source>
        <translation>Copy screenshot to the clipboard</translation>
    </message>
    <message>
        <source>Submit a screenshot to the server</source>
        <translation>Submit a screenshot to the server</translation>
    </message>
    <message>
        <source>Save the screenshot on your computer</source>
        <translation>Save the screenshot on your computer</translation>
    </message>
    <message>
        <source>Cancel screenshot</source>
        <translation>Cancel screenshot</translation>
    </message>
    <message>
        <source>Social</source>
        <translation>Social</translation>
    </message>
    <message>
        <source>Submit a screenshot to Facebook.com</source>
        <translation>Submit a screenshot to Facebook.com</translation>
    </message>
    <message>
        <source>Submit a screenshot to Twitter.com</source>
        <translation>Submit a screenshot to Twitter.com</translation>
    </message>
    <message>
        <source>Submit a screenshot to VK.com</source>
        <translation>Submit a screenshot to VK.com</translation>
    </message>
    <message>
        <source>Submit a screenshot to Ok.com</source>
        <translation>Submit a screenshot to Ok.com</translation>
    </message>
    <message>
        <source>not set</source>
        <translation>not set</translation>
    </message>
    <message>
        <source>Support:</source>
        <translation>Support:</translation>
    </message>
    <message>
        <source>These keys are installed as desktop shortcuts.</source>
        <translation>These keys are installed as desktop shortcuts.</translation>
    </message>
    <message>
        <source>In a Wayland session the desktop runs the hotkeys: install them as desktop shortcuts.</source>
        <translation>In a Wayland session the desktop runs the hotkeys: install them as desktop shortcuts.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Install</translation>
    </message>
</context>
<context>
    <name>SurfaceWindow</name>
    <message>
        <source>Cancel screen capture? All changes whill be lost!</source>
        <translation>Do you want to cancel? All changes will be lost!</translation>
    </message>
    <message>
        <source>Do not show this window</source>
        <translation>Don’t show this again</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>ToolBar</name>
    <message>
        <source>&lt;b&gt;Tool Move and transform&lt;/b&gt;</source>
        <translation>&lt;b&gt;Move and Transform Tool&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Pen&lt;/b&gt;</source>
        <translation>&lt;b&gt;Pencil&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Marker&lt;/b&gt;</source>
        <translation>&lt;b&gt;Tool Marker&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Line&lt;/b&gt;</source>
        <translation>&lt;b&gt;Line&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Arrow&lt;/b&gt;</source>
        <translation>&lt;b&gt;Arrow&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Text&lt;/b&gt;</source>
        <translation>&lt;b&gt;Text&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Ellipse&lt;/b&gt;</source>
        <translation>&lt;b&gt;Oval&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Rectangle&lt;/b&gt;</source>
        <translation>&lt;b&gt;Rectangle Tool&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Counter&lt;/b&gt;</source>
        <translation>&lt;b&gt;Numbers&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Blur&lt;/b&gt;</source>
        <translation>&lt;b&gt;Blur Tool&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Blackout&lt;/b&gt;</source>
        <translation>&lt;b&gt;Obfuscation Tool&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Substrate</source>
        <translation>Substrate</translation>
    </message>
    <message>
        <source>Space - Switching to tool &quot;Move&quot;</source>
        <translation>Space - switch to the &quot;Move&quot; tool</translation>
    </message>
    <message>
        <source>+ Shift - Drawing a straight line</source>
        <translation>+ Shift - draw a straight line</translation>
    </message>
    <message>
        <source>⇧ - Drawing a straight line</source>
        <translation>⇧ - draw a straight line</translation>
    </message>
    <message>
        <source>+ Shift - draw square.
+ Ctrl - draws a filled.</source>
        <translation>+ Shift - draw a square.
+ Ctrl - draw it filled.</translation>
    </message>
    <message>
        <source>⇧ - draw square.
⌘ - draws a filled.</source>
        <translation>⇧ - draw a square.
⌘ - draw it filled.</translation>
    </message>
    <message>
        <source>+ Shift - draw circle.
+ Ctrl - draws a filled.</source>
        <translation>+ Shift - draw a circle.
+ Ctrl - draw it filled.</translation>
    </message>
    <message>
        <source>⇧ - draw circle.
⌘ - draws a filled.</source>
        <translation>⇧ - draw a circle.
⌘ - draw it filled.</translation>
    </message>
    <message>
        <source>+ Shift - drawing a straight line at angles of 45°.</source>
        <translation>+ Shift - draw a straight line at multiples of 45°.</translation>
    </message>
    <message>
        <source>⇧ - drawing a straight line at angles of 45°.</source>
        <translation>⇧ - draw a straight line at multiples of 45°.</translation>
    </message>
    <message>
        <source>+ Shift - drawing arrows at angles of 45°.</source>
        <translation>+ Shift - draw arrows at multiples of 45°.</translation>
    </message>
    <message>
        <source>⇧ - drawing arrows at angles of 45°.</source>
        <translation>⇧ - draw arrows at multiples of 45°.</translation>
    </message>
    <message>
        <source>When you move the mouse while pressing the pre-draws an arrow pointing to the location.</source>
        <translation>Drag with the button held to draw an arrow pointing to where you release it.</translation>
    </message>
</context>
<context>
    <name>ToolBarMenu</name>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Facebook</source>
        <translation>Facebook</translation>
    </message>
    <message>
        <source>Odnoklassniki</source>
        <translation>Odnoklassniki</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>Vkontakte</source>
        <translation>VKontakte</translation>
    </message>
</context>
<context>
    <name>UpdateSession</name>
    <message>
        <source>Zelto</source>
        <translation>Zelto</translation>
    </message>
    <message>
        <source>Version %1 is available: %2</source>
        <translation>Version %1 is available: %2</translation>
    </message>
</context>
<context>
    <name>UploadWidget</name>
    <message>
        <source>Do not show this window</source>
        <translation>Don’t show this window again</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Zelto - Upload</source>
        <translation>Zelto - loading</translation>
    </message>
    <message>
        <source>Link is copy</source>
        <translation>Link is copied</translation>
    </message>
</context>
</TS>
