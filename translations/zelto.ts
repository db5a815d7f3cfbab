<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AudioImagePlayer</name>
    <message>
        <source>Screenshot with voice</source>
        <translation>Скриншот с голосом</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Воспроизвести</translation>
    </message>
    <message>
        <source>This file is damaged or is not a screenshot with voice: %1</source>
        <translation>Файл повреждён или не является скриншотом с голосом: %1</translation>
    </message>
    <message>
        <source>The voice comment of this file cannot be played.</source>
        <translation>Голосовой комментарий этого файла нельзя воспроизвести.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
</context>
<context>
    <name>Autorization</name>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>The service did not open the history.</source>
        <translation>Сервис не открыл историю.</translation>
    </message>
    <message>
        <source>The history could not be opened: %1</source>
        <translation>Не удалось открыть историю: %1</translation>
    </message>
    <message>
        <source>Confirm password is empty</source>
        <translation>Подтверждение пароля пустое</translation>
    </message>
    <message>
        <source>E-mail is not valid</source>
        <translation>Неправильный формат e-mail</translation>
    </message>
    <message>
        <source>Email not specified</source>
        <translation>Email не указан</translation>
    </message>
    <message>
        <source>Error start socket</source>
        <translation>Error start socket</translation>
    </message>
    <message>
        <source>Feedback not specified</source>
        <translation>Отзыв пустой</translation>
    </message>
    <message>
        <source>Internet connect not found</source>
        <translation>Не найдено интернет соединение</translation>
    </message>
    <message>
        <source>No password</source>
        <translation>Пароль не задан</translation>
    </message>
    <message>
        <source>Password is empty</source>
        <translation>Пароль не задан</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>Пароли не совпадают</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Неверный пароль</translation>
    </message>
    <message>
        <source>Your review posted!</source>
        <translation>Спасибо за ваш комментарий, мы обязательно свяжемся с вами в ближайшее время!</translation>
    </message>
    <message>
        <source>The password must have at least %1 characters.</source>
        <translation>Пароль должен содержать не менее %1 символов.</translation>
    </message>
</context>
<context>
    <name>AutorizationWidget</name>
    <message>
        <source>Zelto lives in the tray: click its icon to capture the screen.</source>
        <translation>Zelto живёт в трее: нажмите на его значок, чтобы сделать снимок экрана.</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Enter to zelto</source>
        <translation>Войти в Zelto</translation>
    </message>
    <message>
        <source>Zelto registration</source>
        <translation>Регистрация в zelto</translation>
    </message>
    <message>
        <source>Login in using one of the social network, or enter the username and password from zelto</source>
        <translation>Авторизуйтесь с помощью одной из социальных сетей или введите логин и пароль от Zelto</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Proxy settings</source>
        <translation>Настройки прокси</translation>
    </message>
    <message>
        <source>Registration</source>
        <translation>Регистрация</translation>
    </message>
    <message>
        <source>Wellcome to Zelto,</source>
        <translation>Добро пожаловать в Zelto,</translation>
    </message>
    <message>
        <source>You can also log in using your account on the social networks</source>
        <translation>Вы так же можете зарегистрироваться с помощью вашего аккаунта в социальной сети</translation>
    </message>
</context>
<context>
    <name>CaptureTips</name>
    <message>
        <source>Drag</source>
        <translation>Потяните</translation>
    </message>
    <message>
        <source>select an area, then drag outside it to resize</source>
        <translation>выделите область; тяните снаружи, чтобы изменить размер</translation>
    </message>
    <message>
        <source>line, arrow, pen, marker, text</source>
        <translation>линия, стрелка, карандаш, маркер, текст</translation>
    </message>
    <message>
        <source>rectangle, ellipse, counter, blur, blackout</source>
        <translation>прямоугольник, эллипс, счётчик, размытие, затемнение</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Пробел</translation>
    </message>
    <message>
        <source>move and transform</source>
        <translation>перемещение и трансформация</translation>
    </message>
    <message>
        <source>undo / redo</source>
        <translation>отменить / повторить</translation>
    </message>
    <message>
        <source>copy the capture</source>
        <translation>копировать снимок</translation>
    </message>
    <message>
        <source>save it to a file</source>
        <translation>сохранить в файл</translation>
    </message>
    <message>
        <source>Ctrl+Enter, right click</source>
        <translation>Ctrl+Enter, правый щелчок</translation>
    </message>
    <message>
        <source>publish and copy the link</source>
        <translation>опубликовать и скопировать ссылку</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>отмена</translation>
    </message>
    <message>
        <source>Quick keys</source>
        <translation>Быстрые клавиши</translation>
    </message>
    <message>
        <source>The toolbar beside the selection offers the same with the mouse. These tips are under Help in the tray menu.</source>
        <translation>Панель рядом с выделением делает то же мышью. Эти подсказки есть в пункте «Помощь» меню в трее.</translation>
    </message>
</context>
<context>
    <name>Core</name>
    <message>
        <source>File not found</source>
        <translation>Файл не найден</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Поддержка</translation>
    </message>
    <message>
        <source>Support and Help</source>
        <translation>Поддержка и помощь</translation>
    </message>
    <message>
        <source>News about Zelto updates appear in our channel: &lt;a href=&quot;https://zelto.app/news&quot;&gt;zelto.app/news&lt;/a&gt;.&lt;br&gt;&lt;br&gt;If something does not work, tell us there or write to &lt;a href=&quot;mailto:support@zelto.app&quot;&gt;support@zelto.app&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Answers to common questions: &lt;a href=&quot;https://help.zelto.app&quot;&gt;help.zelto.app&lt;/a&gt;</source>
        <translation type="vanished">Новости об обновлениях Zelto публикуются в нашем канале: &lt;a href=&quot;https://zelto.app/news&quot;&gt;zelto.app/news&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Если что-то не работает, сообщите нам там или напишите на &lt;a href=&quot;mailto:support@zelto.app&quot;&gt;support@zelto.app&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Ответы на частые вопросы: &lt;a href=&quot;https://help.zelto.app&quot;&gt;help.zelto.app&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Zelto is already running.</source>
        <translation>Zelto уже запущен.</translation>
    </message>
    <message>
        <source>The file could not be saved to %1</source>
        <translation>Не удалось сохранить файл в %1</translation>
    </message>
    <message>
        <source>Zelto - Error</source>
        <translation type="vanished">Zelto - Ошибка</translation>
    </message>
    <message>
        <source>Your settings could not be opened, so changes made now will not be kept after Zelto quits.

%1</source>
        <translation>Не удалось открыть настройки: изменения, сделанные сейчас, не сохранятся после выхода из Zelto.

%1</translation>
    </message>
    <message>
        <source>Your settings file was damaged, so Zelto started with the default settings: log in again and check your hotkeys.

The damaged file is kept as %1</source>
        <translation>Файл настроек был повреждён, поэтому Zelto запущен с настройками по умолчанию: войдите снова и проверьте сочетания клавиш.

Повреждённый файл сохранён как %1</translation>
    </message>
    <message>
        <source>Your settings file cannot be written, so changes made now will not be kept after Zelto quits.

%1</source>
        <translation>Файл настроек недоступен для записи, поэтому изменения, сделанные сейчас, не сохранятся после выхода из Zelto.

%1</translation>
    </message>
    <message>
        <source>Autorization</source>
        <translation>Авторизация</translation>
    </message>
    <message>
        <source>Capture fragment</source>
        <translation>Фрагмент экрана</translation>
    </message>
    <message>
        <source>Capture fullscreen</source>
        <translation>Снимок экрана целиком</translation>
    </message>
    <message>
        <source>Copy last link</source>
        <translation>Скопировать последнюю ссылку</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation type="vanished">Снимок экрана целиком</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Помощь</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>Internet is not available. Save file to disk ?</source>
        <translation>Нет доступа к интернету. Сохранить на диск?</translation>
    </message>
    <message>
        <source>Open last link</source>
        <translation>Открыть последнюю ссылку</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Select folder</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Show the capture tips again</source>
        <translation>Снова показать подсказки к снимку</translation>
    </message>
    <message>
        <source>Link copied</source>
        <translation>Ссылка скопирована</translation>
    </message>
    <message>
        <source>Upload failed</source>
        <translation>Не удалось загрузить</translation>
    </message>
    <message>
        <source>Open image…</source>
        <translation>Открыть изображение…</translation>
    </message>
    <message>
        <source>Open image</source>
        <translation>Открыть изображение</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Изображения</translation>
    </message>
    <message>
        <source>The image could not be opened:</source>
        <translation>Не удалось открыть изображение:</translation>
    </message>
    <message>
        <source>Internet is not available</source>
        <translation>Интернет недоступен</translation>
    </message>
    <message>
        <source>The capture was not uploaded: %1
Save file to disk ?</source>
        <translation>Снимок не загружен: %1
Сохранить файл на диск ?</translation>
    </message>
    <message>
        <source>The voice comment could not be added to the capture; it goes out without it.</source>
        <translation>Не удалось добавить голосовой комментарий к снимку; снимок отправлен без него.</translation>
    </message>
    <message>
        <source>The capture with its voice comment could not be saved to %1; it is saved as an image instead.</source>
        <translation>Не удалось сохранить снимок с голосовым комментарием в %1; вместо него сохранено изображение.</translation>
    </message>
</context>
<context>
    <name>DropboxAuth</name>
    <message>
        <source>Dropbox did not tell the account&apos;s name: %1</source>
        <translation>Dropbox не сообщил имя аккаунта: %1</translation>
    </message>
</context>
<context>
    <name>ErrorWidget</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ок</translation>
    </message>
    <message>
        <source>Zelto - Error</source>
        <translation>Zelto - Ошибка</translation>
    </message>
</context>
<context>
    <name>HandleCurlUpload</name>
    <message>
        <source>The files could not be packed into an archive: %1</source>
        <translation>Не удалось упаковать файлы в архив: %1</translation>
    </message>
    <message>
        <source>There are no files to upload.</source>
        <translation>Нет файлов для загрузки.</translation>
    </message>
    <message>
        <source>libcurl could not be loaded: %1</source>
        <translation>Не удалось загрузить libcurl: %1</translation>
    </message>
</context>
<context>
    <name>HandleDropboxUpload</name>
    <message>
        <source>Dropbox account is not auth</source>
        <translation>Аккаунт Dropbox не авторизован</translation>
    </message>
    <message>
        <source>Dropbox did not answer in time</source>
        <translation>Dropbox не ответил вовремя</translation>
    </message>
    <message>
        <source>The files could not be packed into an archive: %1</source>
        <translation>Не удалось упаковать файлы в архив: %1</translation>
    </message>
</context>
<context>
    <name>HandleFTPUpload</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>FTP connection is avaliable</source>
        <translation>FTP соединение установлено</translation>
    </message>
    <message>
        <source>FTP host is null</source>
        <translation>Не задан хост FTP</translation>
    </message>
    <message>
        <source>Well done</source>
        <translation>Успешно</translation>
    </message>
</context>
<context>
    <name>HandleSFTPUpload</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>SFTP connection is avaliable</source>
        <translation>SFTP соединение установлено</translation>
    </message>
    <message>
        <source>SFTP host is null</source>
        <translation>Не задан хост SFTP</translation>
    </message>
    <message>
        <source>Well done</source>
        <translation>Успешно</translation>
    </message>
    <message>
        <source>The host key could not be stored: %1</source>
        <translation>Не удалось сохранить ключ сервера: %1</translation>
    </message>
    <message>
        <source>The host key of %1 has changed; it is now %2. The connection was refused: if the server&apos;s key was replaced on purpose, remove its old entry from %3.</source>
        <translation>Ключ сервера %1 изменился; теперь это %2. Соединение отклонено: если ключ сервера заменён намеренно, удалите его старую запись из %3.</translation>
    </message>
    <message>
        <source>The host key of %1 was not accepted.</source>
        <translation>Ключ сервера %1 не принят.</translation>
    </message>
</context>
<context>
    <name>HandlerUpload</name>
    <message>
        <source>There are no files to upload.</source>
        <translation>Нет файлов для загрузки.</translation>
    </message>
    <message>
        <source>Uploading to %1 is not available in this version of Zelto.</source>
        <translation type="vanished">Загрузка в %1 недоступна в этой версии Zelto.</translation>
    </message>
    <message>
        <source>The answer of the service could not be read.</source>
        <translation>Не удалось прочитать ответ сервиса.</translation>
    </message>
    <message>
        <source>The files could not be packed into an archive: %1</source>
        <translation>Не удалось упаковать файлы в архив: %1</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>Не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>No file was uploaded (%1): %2</source>
        <translation>Ни один файл не загружен (%1): %2</translation>
    </message>
    <message>
        <source>These files were not uploaded: %1</source>
        <translation>Эти файлы не загружены: %1</translation>
    </message>
    <message>
        <source>The file is larger than your account allows.</source>
        <translation>Файл больше, чем позволяет ваш аккаунт.</translation>
    </message>
    <message>
        <source>You are not logged in to Zelto: log in and try again.</source>
        <translation>Вы не вошли в Zelto: войдите и попробуйте ещё раз.</translation>
    </message>
</context>
<context>
    <name>HelpText</name>
    <message>
        <source>News about Zelto updates appear in our channel: &lt;a href=&quot;https://zelto.app/news&quot;&gt;zelto.app/news&lt;/a&gt;.&lt;br&gt;&lt;br&gt;If something does not work, tell us there or write to &lt;a href=&quot;mailto:support@zelto.app&quot;&gt;support@zelto.app&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Answers to common questions: &lt;a href=&quot;https://help.zelto.app&quot;&gt;help.zelto.app&lt;/a&gt;</source>
        <translation>Новости об обновлениях Zelto публикуются в нашем канале: &lt;a href=&quot;https://zelto.app/news&quot;&gt;zelto.app/news&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Если что-то не работает, сообщите нам там или напишите на &lt;a href=&quot;mailto:support@zelto.app&quot;&gt;support@zelto.app&lt;/a&gt;.&lt;br&gt;&lt;br&gt;Ответы на частые вопросы: &lt;a href=&quot;https://help.zelto.app&quot;&gt;help.zelto.app&lt;/a&gt;</translation>
    </message>
    <message>
        <source>not set</source>
        <translation>не задана</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>Горячие клавиши</translation>
    </message>
    <message>
        <source>capture an area</source>
        <translation>снимок области</translation>
    </message>
    <message>
        <source>capture the whole screen</source>
        <translation>снимок всего экрана</translation>
    </message>
    <message>
        <source>capture the whole screen and publish it at once</source>
        <translation>снимок всего экрана с немедленной публикацией</translation>
    </message>
    <message>
        <source>In the capture window</source>
        <translation>В окне снимка</translation>
    </message>
    <message>
        <source>Shift while drawing</source>
        <translation>Shift при рисовании</translation>
    </message>
    <message>
        <source>straight lines, squares and circles</source>
        <translation>прямые линии, квадраты и круги</translation>
    </message>
    <message>
        <source>Ctrl while drawing</source>
        <translation>Ctrl при рисовании</translation>
    </message>
    <message>
        <source>filled rectangles and ellipses</source>
        <translation>закрашенные прямоугольники и эллипсы</translation>
    </message>
    <message>
        <source>undo, redo</source>
        <translation>отменить, повторить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>remove the chosen shape</source>
        <translation>удалить выбранную фигуру</translation>
    </message>
    <message>
        <source>Drag</source>
        <translation>Потяните</translation>
    </message>
    <message>
        <source>select an area, then drag outside it to resize</source>
        <translation>выделите область; тяните снаружи, чтобы изменить размер</translation>
    </message>
    <message>
        <source>line, arrow, pen, marker, text</source>
        <translation>линия, стрелка, карандаш, маркер, текст</translation>
    </message>
    <message>
        <source>rectangle, ellipse, counter, blur, blackout</source>
        <translation>прямоугольник, эллипс, счётчик, размытие, затемнение</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Пробел</translation>
    </message>
    <message>
        <source>move and transform</source>
        <translation>перемещение и трансформация</translation>
    </message>
    <message>
        <source>copy the capture</source>
        <translation>копировать снимок</translation>
    </message>
    <message>
        <source>save it to a file</source>
        <translation>сохранить в файл</translation>
    </message>
    <message>
        <source>Ctrl+Enter, right click</source>
        <translation>Ctrl+Enter, правый щелчок</translation>
    </message>
    <message>
        <source>publish and copy the link</source>
        <translation>опубликовать и скопировать ссылку</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>отмена</translation>
    </message>
</context>
<context>
    <name>HookKeybord</name>
    <message>
        <source>Another program already uses the hotkey %1, so it does not start a capture. Choose another combination in the settings.</source>
        <translation>Сочетание клавиш %1 уже занято другой программой, поэтому оно не запускает снимок. Выберите другое сочетание в настройках.</translation>
    </message>
</context>
<context>
    <name>HostKeyDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Trust</source>
        <translation>Доверять</translation>
    </message>
    <message>
        <source>Unknown SFTP server</source>
        <translation>Неизвестный SFTP-сервер</translation>
    </message>
    <message>
        <source>The server %1 (port %2) is not known yet. Its key fingerprint is

%3

Trust it only if this is the fingerprint of your server. A trusted key is remembered in ~/.ssh/known_hosts.</source>
        <translation>Сервер %1 (порт %2) ещё не известен. Отпечаток его ключа:

%3

Доверяйте ему, только если это отпечаток вашего сервера. Принятый ключ запоминается в ~/.ssh/known_hosts.</translation>
    </message>
</context>
<context>
    <name>LocalServiceOffer</name>
    <message>
        <source>Zelto service on this computer</source>
        <translation>Сервис Zelto на этом компьютере</translation>
    </message>
    <message>
        <source>A Zelto service runs on this computer at %1. Upload your captures there?</source>
        <translation>На этом компьютере работает сервис Zelto по адресу %1. Загружать снимки туда?</translation>
    </message>
    <message>
        <source>It can be changed later in Settings, Authorization. Its CA file: %1</source>
        <translation>Это можно изменить позже в Настройках, раздел «Авторизация». Файл его сертификата: %1</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ок</translation>
    </message>
</context>
<context>
    <name>NetworkExchange</name>
    <message>
        <source>Max upload total size </source>
        <translation>Максимальный размер загружаемого файла </translation>
    </message>
    <message>
        <source>mb</source>
        <translation>мб</translation>
    </message>
</context>
<context>
    <name>PortalScreenshot</name>
    <message>
        <source>Zelto cannot read the screen: there is no D-Bus session bus, so the desktop portal (xdg-desktop-portal) cannot be asked for a screenshot.</source>
        <translation>Zelto не может прочитать экран: нет сеансовой шины D-Bus, поэтому у портала рабочего стола (xdg-desktop-portal) нельзя запросить снимок.</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: no desktop portal answers on the session bus. Install xdg-desktop-portal and the back end of your desktop (xdg-desktop-portal-gnome, -kde or -wlr).</source>
        <translation>Zelto не может прочитать экран: на сеансовой шине не отвечает портал рабочего стола. Установите xdg-desktop-portal и модуль для вашего рабочего стола (xdg-desktop-portal-gnome, -kde или -wlr).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal has no Screenshot back end for this desktop. Install xdg-desktop-portal-gnome, -kde or -wlr (the one for your desktop).</source>
        <translation>Zelto не может прочитать экран: у портала рабочего стола нет модуля снимков экрана для этого рабочего стола. Установите xdg-desktop-portal-gnome, -kde или -wlr (для вашего рабочего стола).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal did not answer.</source>
        <translation>Zelto не может прочитать экран: портал рабочего стола не ответил.</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal failed (%1).</source>
        <translation>Zelto не может прочитать экран: ошибка портала рабочего стола (%1).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal&apos;s Screenshot back end did not answer within %1 s (is xdg-desktop-portal-gnome, -kde or -wlr running?).</source>
        <translation>Zelto не может прочитать экран: модуль снимков экрана портала не ответил за %1 с (запущен ли xdg-desktop-portal-gnome, -kde или -wlr?).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the screenshot was refused (by you, or by the desktop&apos;s privacy settings).</source>
        <translation>Zelto не может прочитать экран: снимок отклонён (вами или настройками конфиденциальности рабочего стола).</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal could not take the screenshot.</source>
        <translation>Zelto не может прочитать экран: портал рабочего стола не смог сделать снимок.</translation>
    </message>
    <message>
        <source>Zelto cannot read the screen: the desktop portal&apos;s screenshot (%1) could not be read.</source>
        <translation>Zelto не может прочитать экран: не удалось прочитать снимок портала (%1).</translation>
    </message>
</context>
<context>
    <name>ProxyForm</name>
    <message>
        <source>Accept</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>Zelto - Proxy</source>
        <translation>Zelto - Proxy</translation>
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
        <translation>Требуется авторизация</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Соединение разорвано</translation>
    </message>
    <message>
        <source>Content access denied</source>
        <translation>Соединение требует авторизации</translation>
    </message>
    <message>
        <source>Content not found</source>
        <translation>Соединение не найдено</translation>
    </message>
    <message>
        <source>Content operation not permitted</source>
        <translation>Операция не допустима</translation>
    </message>
    <message>
        <source>Content re send</source>
        <translation>Содержимое отправленно повторно</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>гб</translation>
    </message>
    <message>
        <source>Host not found</source>
        <translation>Хост не найден</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>кб</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>мб</translation>
    </message>
    <message>
        <source>No error</source>
        <translation>No error</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Операция отменена</translation>
    </message>
    <message>
        <source>Protocol invalid operation</source>
        <translation>Неизвесный оператор протокола</translation>
    </message>
    <message>
        <source>Protocol unknown</source>
        <translation>Неизвесный протокол</translation>
    </message>
    <message>
        <source>ProtocolFailure</source>
        <translation>Отказ протокол</translation>
    </message>
    <message>
        <source>Proxy authentication required</source>
        <translation>Требуется проверка подлинности прокси</translation>
    </message>
    <message>
        <source>Proxy connection closed</source>
        <translation>Подключение к прокси закрыто</translation>
    </message>
    <message>
        <source>Proxy connection refused</source>
        <translation>Подключение к прокси сброшено</translation>
    </message>
    <message>
        <source>Proxy not found</source>
        <translation>Прокси не найден</translation>
    </message>
    <message>
        <source>Proxy timeout</source>
        <translation>Истело время ожидания прокси</translation>
    </message>
    <message>
        <source>Remote host closed</source>
        <translation>Удаленный хост закрыт</translation>
    </message>
    <message>
        <source>Ssl handshake failed</source>
        <translation>Ssl Ошибка подтверждения</translation>
    </message>
    <message>
        <source>Temporary network failure</source>
        <translation>Временный сбой сети</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Истекло время ожидания</translation>
    </message>
    <message>
        <source>Uncknown error</source>
        <translation>Неопознанная ошибка</translation>
    </message>
    <message>
        <source>Unknown content</source>
        <translation>Неопознаное соединение</translation>
    </message>
    <message>
        <source>Unknown network</source>
        <translation>Неопознаная сеть</translation>
    </message>
    <message>
        <source>Unknown proxy</source>
        <translation>Неопознаный прокси</translation>
    </message>
</context>
<context>
    <name>QDropboxAuth</name>
    <message>
        <source>Zelto cannot receive Dropbox&apos;s answer: port %1 on 127.0.0.1 is taken (%2). Close the program that uses it and try again.</source>
        <translation>Zelto не может принять ответ Dropbox: порт %1 на 127.0.0.1 занят (%2). Закройте программу, которая его использует, и попробуйте снова.</translation>
    </message>
    <message>
        <source>Dropbox access was not granted.</source>
        <translation>Доступ к Dropbox не предоставлен.</translation>
    </message>
    <message>
        <source>Dropbox access was not granted: %1</source>
        <translation>Доступ к Dropbox не предоставлен: %1</translation>
    </message>
    <message>
        <source>Dropbox did not answer within 5 minutes; try again.</source>
        <translation>Dropbox не ответил за 5 минут; попробуйте снова.</translation>
    </message>
    <message>
        <source>Dropbox refused the authorisation: %1</source>
        <translation>Dropbox отклонил авторизацию: %1</translation>
    </message>
</context>
<context>
    <name>QDropboxFile</name>
    <message>
        <source>the Dropbox login has expired; connect the account again</source>
        <translation>вход в Dropbox истёк; подключите аккаунт снова</translation>
    </message>
</context>
<context>
    <name>RegistrationForm</name>
    <message>
        <source>Recovery password</source>
        <translation>Восстановить пароль</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Подтверждение пароля</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Enter to zelto</source>
        <translation>Войти в Zelto</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Хост</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Логин</translation>
    </message>
    <message>
        <source>Login in using one of the social network, or enter the username and password from zelto</source>
        <translation>Авторизуйтесь с помощью одной из социальных сетей или введите логин и пароль от Zelto</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>Start use zelto</source>
        <translation>Начать использовать Zelto</translation>
    </message>
    <message>
        <source>Try set a proxy settings</source>
        <translation>Задать настройки прокси</translation>
    </message>
    <message>
        <source>Welcome to Zelto!</source>
        <translation>Добро пожаловать в Zelto!</translation>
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
        <translation>Set new hotkey with ⇧ or ⌘, or Esс for cancel.</translation>
    </message>
</context>
<context>
    <name>ServiceProbe</name>
    <message>
        <source>The address must look like https://zelto.example.org.</source>
        <translation>Адрес должен выглядеть как https://zelto.example.org.</translation>
    </message>
    <message>
        <source>The certificate of %1 is not trusted: %2. Name the CA file that signed it.</source>
        <translation>Сертификату %1 нет доверия: %2. Укажите файл CA, которым он подписан.</translation>
    </message>
    <message>
        <source>%1 cannot be reached: %2</source>
        <translation>%1 недоступен: %2</translation>
    </message>
    <message>
        <source>%1 answers. Log in to use it.</source>
        <translation>%1 отвечает. Войдите, чтобы пользоваться им.</translation>
    </message>
    <message>
        <source>%1 answers, but refuses your account: log in again.</source>
        <translation>%1 отвечает, но не принимает вашу учётную запись: войдите снова.</translation>
    </message>
    <message>
        <source>%1 answers and accepts your account.</source>
        <translation>%1 отвечает и принимает вашу учётную запись.</translation>
    </message>
    <message>
        <source>%1 answers, but not as a Zelto service (HTTP %2).</source>
        <translation>%1 отвечает, но это не сервис Zelto (HTTP %2).</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Zelto - Settings</source>
        <translation type="vanished">Zelto - Настройки</translation>
    </message>
    <message>
        <source>Autorization</source>
        <translation>Авторизация</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Hot keys</source>
        <translation>Горячие клавиши</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Поддержка</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Quality image</source>
        <translation>Качество изображения</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Низкое</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Среднее</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Высокое</translation>
    </message>
    <message>
        <source>Additionally</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Run at system startup</source>
        <translation>Запускать программу вместе с системой</translation>
    </message>
    <message>
        <source>Use proxy server</source>
        <translation>Использовать прокси</translation>
    </message>
    <message>
        <source>Keep a copy of screenshot to folder</source>
        <translation>Сохранять копию скриншота в выбранную папку</translation>
    </message>
    <message>
        <source>Show process upload server</source>
        <translation>Отображать процесс загрузки на сервер</translation>
    </message>
    <message>
        <source>Show info window after uploading on server</source>
        <translation>После окончания загрузки выводить информационное окно</translation>
    </message>
    <message>
        <source>Receive a direct link to a screenshot or a file</source>
        <translation>Получать прямую ссылку на скриншот или файл</translation>
    </message>
    <message>
        <source>Show magnifier</source>
        <translation>Показывать лупу</translation>
    </message>
    <message>
        <source>Prevent the closure of the window screenshot</source>
        <translation>Предупреждать о закрытии окна скриншота</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>Занято</translation>
    </message>
    <message>
        <source> to </source>
        <translation>из</translation>
    </message>
    <message>
        <source>Hot key</source>
        <translation>Горячие клавиши</translation>
    </message>
    <message>
        <source>Hoot key</source>
        <translation type="vanished">Горячие клавиши</translation>
    </message>
    <message>
        <source>Upload to:</source>
        <translation>Загружать на:</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Service address</source>
        <translation>Адрес сервиса</translation>
    </message>
    <message>
        <source>CA certificate</source>
        <translation>Сертификат CA</translation>
    </message>
    <message>
        <source>Only for a service with its own certificate</source>
        <translation>Только для сервиса со своим сертификатом</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Выбрать…</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Проверить</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Сервер</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Пользователь</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Upload path</source>
        <translation>Папка загрузки</translation>
    </message>
    <message>
        <source>Base url</source>
        <translation>Адрес ссылок</translation>
    </message>
    <message>
        <source>When an error occurs upload file to zelto</source>
        <translation>При ошибке загружать файл в Zelto</translation>
    </message>
    <message>
        <source>Check FTP connect</source>
        <translation>Проверить подключение</translation>
    </message>
    <message>
        <source>Dropbox auth</source>
        <translation>Подключить Dropbox</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Вход не выполнен</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Проверка…</translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt)</source>
        <translation>Сертификаты (*.pem *.crt)</translation>
    </message>
    <message>
        <source>to</source>
        <translation>из</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Announce links and failed uploads on the desktop</source>
        <translation>Сообщать о ссылках и неудачных загрузках</translation>
    </message>
    <message>
        <source>Show the keys card at the next capture</source>
        <translation>Показать подсказку по клавишам при следующем снимке</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>Основные</translation>
    </message>
    <message>
        <source>Fragment screen</source>
        <translation>Снимок области</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Снимок экрана</translation>
    </message>
    <message>
        <source>Quick full screen</source>
        <translation>Быстрый снимок экрана</translation>
    </message>
    <message>
        <source>Copy screenshot to the clipboard</source>
        <translation>Скопировать снимок в буфер обмена</translation>
    </message>
    <message>
        <source>Submit a screenshot to the server</source>
        <translation>Отправить снимок на сервер</translation>
    </message>
    <message>
        <source>Save the screenshot on your computer</source>
        <translation>Сохранить снимок на компьютере</translation>
    </message>
    <message>
        <source>Cancel screenshot</source>
        <translation>Отменить снимок</translation>
    </message>
    <message>
        <source>Social</source>
        <translation>Социальные сети</translation>
    </message>
    <message>
        <source>Submit a screenshot to Facebook.com</source>
        <translation>Отправить снимок в Facebook.com</translation>
    </message>
    <message>
        <source>Submit a screenshot to Twitter.com</source>
        <translation>Отправить снимок в Twitter.com</translation>
    </message>
    <message>
        <source>Submit a screenshot to VK.com</source>
        <translation>Отправить снимок во ВКонтакте</translation>
    </message>
    <message>
        <source>Submit a screenshot to Ok.com</source>
        <translation>Отправить снимок в Одноклассники</translation>
    </message>
    <message>
        <source>not set</source>
        <translation>не задана</translation>
    </message>
    <message>
        <source>Support:</source>
        <translation>Поддержка:</translation>
    </message>
    <message>
        <source>These keys are installed as desktop shortcuts.</source>
        <translation>Эти сочетания установлены как сочетания клавиш рабочего стола.</translation>
    </message>
    <message>
        <source>In a Wayland session the desktop runs the hotkeys: install them as desktop shortcuts.</source>
        <translation>В сеансе Wayland горячие клавиши обрабатывает рабочий стол: установите их как сочетания клавиш рабочего стола.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Установить</translation>
    </message>
</context>
<context>
    <name>SurfaceWindow</name>
    <message>
        <source>Cancel screen capture? All changes whill be lost!</source>
        <translation>Отменить скриншот? Все изменения будут потеряны!</translation>
    </message>
    <message>
        <source>Do not show this window</source>
        <translation>Больше не показывать это окно</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
</context>
<context>
    <name>ToolBar</name>
    <message>
        <source>&lt;b&gt;Tool Move and transform&lt;/b&gt;</source>
        <translation>&lt;b&gt;Перемещение и трансформация&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Pen&lt;/b&gt;</source>
        <translation>&lt;b&gt;Карандаш&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Marker&lt;/b&gt;</source>
        <translation>&lt;b&gt;Маркер&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Line&lt;/b&gt;</source>
        <translation>&lt;b&gt;Линия&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Arrow&lt;/b&gt;</source>
        <translation>&lt;b&gt;Стрелка&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Text&lt;/b&gt;</source>
        <translation>&lt;b&gt;Текст&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Ellipse&lt;/b&gt;</source>
        <translation>&lt;b&gt;Овал&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Rectangle&lt;/b&gt;</source>
        <translation>&lt;b&gt;Прямоугольник&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Counter&lt;/b&gt;</source>
        <translation>&lt;b&gt;Нумерация&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Blur&lt;/b&gt;</source>
        <translation>&lt;b&gt;Размытие&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Tool Blackout&lt;/b&gt;</source>
        <translation>&lt;b&gt;Затемнение&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Substrate</source>
        <translation>Подложка</translation>
    </message>
    <message>
        <source>Space - Switching to tool &quot;Move&quot;</source>
        <translation>Пробел - переключение на инструмент «Перемещение»</translation>
    </message>
    <message>
        <source>+ Shift - Drawing a straight line</source>
        <translation>+ Shift - рисование прямой линии</translation>
    </message>
    <message>
        <source>+ Shift - drawing a straight line at angles of 45°.</source>
        <translation>+ Shift - прямая линия под углами, кратными 45°.</translation>
    </message>
    <message>
        <source>+ Shift - drawing arrows at angles of 45°.</source>
        <translation>+ Shift - стрелки под углами, кратными 45°.</translation>
    </message>
    <message>
        <source>When you move the mouse while pressing the pre-draws an arrow pointing to the location.</source>
        <translation>Если при нажатии потянуть мышь, рисуется стрелка, указывающая на место.</translation>
    </message>
    <message>
        <source>+ Shift - draw circle.
+ Ctrl - draws a filled.</source>
        <translation>+ Shift - круг.
+ Ctrl - закрашенный.</translation>
    </message>
    <message>
        <source>+ Shift - draw square.
+ Ctrl - draws a filled.</source>
        <translation>+ Shift - квадрат.
+ Ctrl - закрашенный.</translation>
    </message>
    <message>
        <source>⇧ - Drawing a straight line</source>
        <translation>⇧ - Рисование прямой линии</translation>
    </message>
    <message>
        <source>⇧ - draw square.
⌘ - draws a filled.</source>
        <translation>⇧ - рисует квадрат.
⌘ - рисует с заливкой.</translation>
    </message>
    <message>
        <source>⇧ - draw circle.
⌘ - draws a filled.</source>
        <translation>⇧ - рисует круг.
⌘ - рисует с заливкой.</translation>
    </message>
    <message>
        <source>⇧ - drawing a straight line at angles of 45°.</source>
        <translation>⇧ - рисование прямой линии под углами, кратными 45°.</translation>
    </message>
    <message>
        <source>⇧ - drawing arrows at angles of 45°.</source>
        <translation>⇧ - рисование стрелок под углами, кратными 45°.</translation>
    </message>
</context>
<context>
    <name>ToolBarMenu</name>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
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
        <translation>Одноклассники</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Опубликовать</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>Vkontakte</source>
        <translation>Вконтакте</translation>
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
        <translation>Доступна версия %1: %2</translation>
    </message>
</context>
<context>
    <name>UploadWidget</name>
    <message>
        <source>Do not show this window</source>
        <translation>Больше не показывать это окно</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Загрузка</translation>
    </message>
    <message>
        <source>Zelto - Upload</source>
        <translation>Zelto - Загрузка</translation>
    </message>
    <message>
        <source>Link is copy</source>
        <translation>Ссылка скопирована</translation>
    </message>
</context>
</TS>
