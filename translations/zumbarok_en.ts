<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Accessibility</name>
    <message>
        <source>%1 здесь не действует. Кнопки: %2.</source>
        <extracomment>%1: the key (Escape, Enter); %2: the window&apos;s buttons, separated by commas.</extracomment>
        <translation>%1 does nothing here. Buttons: %2.</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>Зумбарок</source>
        <extracomment>The game&apos;s name: the main window&apos;s caption and the error box&apos;s.</extracomment>
        <translation>Zumbarok</translation>
    </message>
</context>
<context>
    <name>Guards</name>
    <message>
        <source>Недостаточно памяти: действие, при котором это случилось, прервано.</source>
        <translation>Out of memory: the action in progress was cancelled.</translation>
    </message>
    <message>
        <source>Внутренняя ошибка: действие, при котором она случилась, прервано.</source>
        <translation>Internal error: the action in progress was cancelled.</translation>
    </message>
    <message>
        <source>Подробности: %1</source>
        <translation>Details: %1</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>его нет</source>
        <translation>it does not exist</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>не удалось открыть: %1</source>
        <translation>it cannot be opened: %1</translation>
    </message>
    <message>
        <source>не удалось прочитать: %1</source>
        <translation>it cannot be read: %1</translation>
    </message>
    <message>
        <source>он больше %1 КБ</source>
        <translation>it is larger than %1 KB</translation>
    </message>
    <message>
        <source>это не текст в кодировке UTF-8</source>
        <translation>it is not UTF-8 text</translation>
    </message>
    <message>
        <source>он лежит не в папке справки</source>
        <translation>it is outside the help&apos;s folder</translation>
    </message>
    <message>
        <source>справка открывает только свои страницы</source>
        <translation>the help opens only its own pages</translation>
    </message>
    <message>
        <source>&lt;p&gt;Файл %1 не показан: %2.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The file %1 is not shown: %2.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Зумбарок — справка</source>
        <translation>Zumbarok Help</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Файл справки %1 не найден.

Он искался здесь:
</source>
        <translation>The help file %1 was not found.

These places were searched:
</translation>
    </message>
    <message>
        <source>Файл справки %1 не показан: %2.</source>
        <translation>The help file %1 cannot be shown: %2.</translation>
    </message>
    <message>
        <source>Справка не открылась: не удалось запустить %1 (%2).</source>
        <translation>The help did not open: %1 could not be started (%2).</translation>
    </message>
</context>
<context>
    <name>PlayerNameFile</name>
    <message>
        <source>каталог</source>
        <translation>a directory</translation>
    </message>
    <message>
        <source>символьное устройство</source>
        <translation>a character device</translation>
    </message>
    <message>
        <source>блочное устройство</source>
        <translation>a block device</translation>
    </message>
    <message>
        <source>именованный канал</source>
        <translation>a named pipe</translation>
    </message>
    <message>
        <source>сокет</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>файл особого типа</source>
        <translation>a special file</translation>
    </message>
    <message>
        <source>ссылка ведет на %1 (%2), а не на обычный файл</source>
        <extracomment>%1: what the link leads to (&quot;a directory&quot;, &quot;a named pipe&quot;, ...); %2: its path.</extracomment>
        <translation>the link leads to %1 (%2), not to a regular file</translation>
    </message>
    <message>
        <source>это %1, а не обычный файл</source>
        <extracomment>%1: what the name file is (&quot;a directory&quot;, &quot;a named pipe&quot;, ...).</extracomment>
        <translation>it is %1, not a regular file</translation>
    </message>
    <message>
        <source>слишком длинная или замкнутая цепочка символических ссылок</source>
        <translation>the chain of symbolic links is too long or goes round in a loop</translation>
    </message>
    <message>
        <source>имя нельзя записать в кодировке Windows-1251</source>
        <translation>the name cannot be written in the Windows-1251 encoding</translation>
    </message>
    <message>
        <source>%1 (при создании папки %2)</source>
        <extracomment>%1: the system&apos;s reason; %2: the folder.</extracomment>
        <translation>%1 (while creating the folder %2)</translation>
    </message>
    <message>
        <source>при создании временного файла</source>
        <translation>while creating the temporary file</translation>
    </message>
    <message>
        <source>при переносе прав доступа</source>
        <translation>while copying the permissions</translation>
    </message>
    <message>
        <source>при записи</source>
        <translation>while writing</translation>
    </message>
    <message>
        <source>при сбросе на диск</source>
        <translation>while flushing to disk</translation>
    </message>
    <message>
        <source>при закрытии файла</source>
        <translation>while closing the file</translation>
    </message>
    <message>
        <source>файл %1 заменили символической ссылкой во время записи</source>
        <translation>the file %1 was replaced by a symbolic link while it was being written</translation>
    </message>
    <message>
        <source>при замене старого файла</source>
        <translation>while replacing the old file</translation>
    </message>
    <message>
        <source>устройство или канал</source>
        <translation>a device or a pipe</translation>
    </message>
    <message>
        <source>%1 — символическая ссылка другого пользователя в общей папке; по такой ссылке игра не идет</source>
        <extracomment>%1: the link&apos;s path. The player is told why the game stops at it.</extracomment>
        <translation>%1 is another user&apos;s symbolic link in a shared folder; the game does not follow such links</translation>
    </message>
    <message>
        <source>файл bulls.cfg в текущей папке недоступен: %1</source>
        <translation>bulls.cfg in the current folder cannot be examined: %1</translation>
    </message>
    <message>
        <source>не найдена домашняя папка, где хранятся настройки</source>
        <translation>no home folder was found to keep the settings in</translation>
    </message>
    <message>
        <source>файл заменили во время чтения</source>
        <translation>the file was replaced while it was being read</translation>
    </message>
    <message>
        <source>файл защищен от записи; снимите с него защиту</source>
        <translation>the file is protected from writing; remove its protection</translation>
    </message>
    <message>
        <source>браузер не дает этой странице хранить данные, и после ее закрытия имя забудется</source>
        <translation>the browser does not let this page keep data, and the name will be forgotten once the page is closed</translation>
    </message>
    <message>
        <source>при сбросе папки на диск</source>
        <translation>while flushing the folder to disk</translation>
    </message>
    <message>
        <source>диск не отвечает: прежняя запись или чтение этого файла еще не закончены, новая запись не начата</source>
        <translation>the disk is not responding: an earlier write or read of this file has not finished yet, so no new write was started</translation>
    </message>
    <message>
        <source>диск не отвечает больше секунды; если он ответит, запись может закончиться позже</source>
        <translation>the disk has not responded for over a second; if it does, the write may still finish later</translation>
    </message>
</context>
<context>
    <name>SmallFile</name>
    <message>
        <source>ошибка %1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <source>на диске нет места</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>превышена дисковая квота</source>
        <translation>the disk quota is exceeded</translation>
    </message>
    <message>
        <source>нет прав доступа</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>файловая система доступна только для чтения</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>нет такого файла или каталога</source>
        <translation>no such file or directory</translation>
    </message>
    <message>
        <source>часть пути не является каталогом</source>
        <translation>part of the path is not a directory</translation>
    </message>
    <message>
        <source>это каталог</source>
        <translation>it is a directory</translation>
    </message>
    <message>
        <source>слишком длинное имя файла</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>слишком много символических ссылок</source>
        <translation>too many symbolic links</translation>
    </message>
    <message>
        <source>открыто слишком много файлов</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>недостаточно памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>файл слишком велик</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>файл занят</source>
        <translation>the file is busy</translation>
    </message>
    <message>
        <source>файл нельзя перенести на другую файловую систему</source>
        <translation>the file cannot be moved to another file system</translation>
    </message>
    <message>
        <source>операция прервана</source>
        <translation>the operation was interrupted</translation>
    </message>
    <message>
        <source>ресурс временно недоступен</source>
        <translation>the resource is temporarily unavailable</translation>
    </message>
    <message>
        <source>файл на сетевом диске устарел</source>
        <translation>the file on the network drive is stale</translation>
    </message>
    <message>
        <source>системная ошибка %1 (%2)</source>
        <translation>system error %1 (%2)</translation>
    </message>
    <message>
        <source>файл открыт другой программой</source>
        <translation>the file is open in another program</translation>
    </message>
    <message>
        <source>диск защищен от записи</source>
        <translation>the disk is write-protected</translation>
    </message>
    <message>
        <source>устройство не готово</source>
        <translation>the device is not ready</translation>
    </message>
    <message>
        <source>недопустимое имя файла</source>
        <translation>invalid file name</translation>
    </message>
    <message>
        <source>сетевой диск недоступен</source>
        <translation>the network drive is unreachable</translation>
    </message>
</context>
<context>
    <name>Spoken</name>
    <message numerus="yes">
        <source>%n цифр</source>
        <translation>
            <numerusform>%n digit</numerusform>
            <numerusform>%n digits</numerusform>
        </translation>
    </message>
    <message>
        <source>пусто</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>%1 уже есть</source>
        <translation>%1 is already in</translation>
    </message>
    <message>
        <source>первая цифра не 0</source>
        <translation>0 cannot come first</translation>
    </message>
    <message numerus="yes">
        <source>уже %n цифр</source>
        <translation>
            <numerusform>already %n digit</numerusform>
            <numerusform>already %n digits</numerusform>
        </translation>
    </message>
    <message>
        <source>игры нет, новая игра — F2</source>
        <translation>no game on, F2 starts one</translation>
    </message>
    <message>
        <source>стерто, пусто</source>
        <translation>erased, empty</translation>
    </message>
    <message>
        <source>стерто, осталось %1</source>
        <translation>erased, %1 left</translation>
    </message>
    <message>
        <source>очищено, пусто</source>
        <translation>cleared, empty</translation>
    </message>
    <message numerus="yes">
        <source>набрано %n цифр из %1</source>
        <translation>
            <numerusform>%n digit of %1 typed</numerusform>
            <numerusform>%n digits of %1 typed</numerusform>
        </translation>
    </message>
    <message>
        <source>здесь цифры не набираются, перейдите к кнопкам цифр</source>
        <translation>no digits are typed here, go to the digit buttons</translation>
    </message>
    <message numerus="yes">
        <source>выбрано %n цифр</source>
        <translation>
            <numerusform>%n digit chosen</numerusform>
            <numerusform>%n digits chosen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>выбрано %n цифр; другая разрядность — Tab, затем стрелки</source>
        <translation>
            <numerusform>%n digit chosen; another count: Tab, then the arrow keys</numerusform>
            <numerusform>%n digits chosen; another count: Tab, then the arrow keys</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>О программе</source>
        <translation>About Zumbarok</translation>
    </message>
    <message>
        <source>Зумбарок</source>
        <translation>Zumbarok</translation>
    </message>
    <message>
        <source>Версия 1.2</source>
        <translation>Version 1.2</translation>
    </message>
    <message>
        <source>14 октября 2000 г.</source>
        <translation>October 14, 2000</translation>
    </message>
    <message>
        <source>Значок игры</source>
        <translation>Game icon</translation>
    </message>
    <message>
        <source>Оригинальный алгоритм - май 2000 г.</source>
        <translation>Original algorithm: May 2000</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TDrawBox</name>
    <message>
        <source>Ничья.</source>
        <translation>Draw.</translation>
    </message>
    <message>
        <source>Ничейный исход.</source>
        <translation>It&apos;s a draw.</translation>
    </message>
    <message>
        <source>А Вы соображаете не хуже компьютера!</source>
        <translation>You&apos;re every bit as sharp as the computer!</translation>
    </message>
    <message>
        <source>Хотите сыграть еще раз?</source>
        <translation>Want to play again?</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Выберите в меню &apos;Игра&apos; пункт &apos;Новая&apos;</source>
        <translation>Choose &apos;New&apos; from the &apos;Game&apos; menu</translation>
    </message>
    <message>
        <source>Зумбарок</source>
        <translation>Zumbarok</translation>
    </message>
    <message>
        <source>Ходы игрока</source>
        <translation>Player&apos;s moves</translation>
    </message>
    <message>
        <source>Стереть последнюю цифру</source>
        <translation>Erase the last digit</translation>
    </message>
    <message>
        <source>Ввод</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Ввести число</source>
        <translation>Enter the number</translation>
    </message>
    <message>
        <source>Набранное число</source>
        <translation>Number typed</translation>
    </message>
    <message>
        <source>&amp;Игра</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <source>&amp;Новая</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>С&amp;даться</source>
        <translation>&amp;Give up</translation>
    </message>
    <message>
        <source>Н&amp;астройки</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>В&amp;ыход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Вызов справки</source>
        <translation>&amp;View Help</translation>
    </message>
    <message>
        <source>&amp;О программе</source>
        <translation>&amp;About Zumbarok</translation>
    </message>
    <message>
        <source>Подсказка</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>Ходы компьютера</source>
        <translation>Computer&apos;s moves</translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Имя игрока</source>
        <translation>Player name</translation>
    </message>
    <message>
        <source>Кряк! %1</source>
        <translation>Quack! %1</translation>
    </message>
    <message>
        <source>Игрок</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>Быков:</source>
        <translation>Bulls:</translation>
    </message>
    <message>
        <source>Коров:</source>
        <translation>Cows:</translation>
    </message>
    <message>
        <source>%1: %2, быков %3, коров %4.</source>
        <translation>%1: %2, bulls %3, cows %4.</translation>
    </message>
    <message>
        <source>Я думаю</source>
        <translation>Let me think</translation>
    </message>
    <message>
        <source>Ход %1.</source>
        <translation>Move %1.</translation>
    </message>
    <message>
        <source>Игрок загадал число %1</source>
        <translation>Player&apos;s number: %1</translation>
    </message>
    <message>
        <source>Новая игра, %1. Вы загадали %2. Ваш ход.</source>
        <translation>New game, %1. Your number is %2. Your move.</translation>
    </message>
    <message>
        <source>Имя игрока не прочитано из файла %1: %2. В игре имя %3.</source>
        <extracomment>%1: the file; %2: why it could not be read; %3: the name the game uses.</extracomment>
        <translation>The player&apos;s name was not read from %1: %2. The game uses the name %3.</translation>
    </message>
    <message>
        <source>Диск не отвечает: имя игрока не прочитано. В игре имя %1.</source>
        <extracomment>%1: the name the game uses.</extracomment>
        <translation>The disk is not responding: the player&apos;s name was not read. The game uses the name %1.</translation>
    </message>
    <message>
        <source>Диск не отвечает</source>
        <translation>Disk not responding</translation>
    </message>
    <message>
        <source>Диск с файлом имени игрока не отвечает больше секунды. Игра идет с именем %1.</source>
        <extracomment>%1: the name the game uses.</extracomment>
        <translation>The disk with the player&apos;s name file has not responded for over a second. The game goes on with the name %1.</translation>
    </message>
    <message>
        <source>Имя не прочитано</source>
        <translation>Name not read</translation>
    </message>
    <message>
        <source>Ход %1, ваш ход</source>
        <translation>Move %1, your turn</translation>
    </message>
    <message>
        <source>F2 новая игра, F1 справка.</source>
        <translation>F2 new game, F1 help.</translation>
    </message>
    <message>
        <source>F2 новая игра, Tab ходы партии, F1 справка.</source>
        <translation>F2 new game, Tab the moves of the game, F1 help.</translation>
    </message>
    <message>
        <source>Игры нет, сдаваться нечего. F2 новая игра.</source>
        <translation>No game on, nothing to give up. F2 new game.</translation>
    </message>
    <message>
        <source>Вы победили</source>
        <translation>You won</translation>
    </message>
    <message>
        <source>Вы проиграли</source>
        <translation>You lost</translation>
    </message>
    <message>
        <source>Ничья</source>
        <translation>A draw</translation>
    </message>
    <message>
        <source>Игра прервана</source>
        <translation>Game abandoned</translation>
    </message>
    <message>
        <source>Игра прервана, новая не начата.</source>
        <translation>Game abandoned, no new game begun.</translation>
    </message>
    <message>
        <source>Вы сдались</source>
        <translation>You gave up</translation>
    </message>
</context>
<context>
    <name>THintBox</name>
    <message>
        <source>Поражение...</source>
        <translation>Defeat...</translation>
    </message>
    <message>
        <source>Хотите сыграть еще раз?</source>
        <translation>Want to play again?</translation>
    </message>
    <message>
        <source>Для самых нетерпеливых.</source>
        <translation>For the most impatient.</translation>
    </message>
    <message>
        <source>Конечно</source>
        <translation>Of course</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Компьютер задумал число %1</source>
        <translation>The computer&apos;s number was %1</translation>
    </message>
</context>
<context>
    <name>TLooseBox</name>
    <message>
        <source>Поражение...</source>
        <translation>Defeat...</translation>
    </message>
    <message>
        <source>К сожалению, Вы проиграли.</source>
        <translation>Sorry, you lost.</translation>
    </message>
    <message>
        <source>Приходится признать, что компьютер умнее</source>
        <translation>You have to admit the computer is smarter</translation>
    </message>
    <message>
        <source>Хотите отомстить железяке?</source>
        <translation>Want revenge on the tin can?</translation>
    </message>
    <message>
        <source>Да-а-а-а!</source>
        <translation>Ye-e-e-es!</translation>
    </message>
    <message>
        <source>Пусть живет</source>
        <translation>Let it live</translation>
    </message>
</context>
<context>
    <name>TNewBox</name>
    <message>
        <source>Новая игра</source>
        <translation>New Game</translation>
    </message>
    <message>
        <source>Разрядность</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>Ввод</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Начать игру с этим числом</source>
        <translation>Start the game with this number</translation>
    </message>
    <message>
        <source>Ввод числа</source>
        <translation>Your number</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Задуманное число</source>
        <translation>Your secret number</translation>
    </message>
    <message>
        <source>Стереть последнюю цифру</source>
        <translation>Erase the last digit</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Разрядность: %1</source>
        <translation>Digits: %1</translation>
    </message>
    <message>
        <source>Ввод числа: наберите задуманное число и нажмите Ввод</source>
        <translation>Your number: type your secret number and press Enter</translation>
    </message>
</context>
<context>
    <name>TOutcomeBox</name>
    <message>
        <source>Новая игра</source>
        <translation>A new game</translation>
    </message>
    <message>
        <source>Выход из игры</source>
        <translation>Leave the game</translation>
    </message>
</context>
<context>
    <name>TPropertiesBox</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Имя игрока</source>
        <translation>Player name</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Имя игрока: наберите его и нажмите Применить или Отмена</source>
        <translation>Player name: type it and press Apply or Cancel</translation>
    </message>
    <message>
        <source>Не удалось сохранить имя в файл %1: %2.
Новое имя действует до выхода из игры.</source>
        <translation>Could not save the name to the file %1: %2.
The new name holds until you quit the game.</translation>
    </message>
    <message>
        <source>Имя %1 не сохранено: %2. Оно действует до выхода из игры.</source>
        <translation>The name %1 was not saved: %2. It holds until you quit the game.</translation>
    </message>
    <message>
        <source>Имя %1 сохранено.</source>
        <translation>The name %1 is saved.</translation>
    </message>
    <message>
        <source>Имя не изменено.</source>
        <translation>The name is unchanged.</translation>
    </message>
    <message>
        <source>Пустое имя сохранено.</source>
        <translation>The empty name is saved.</translation>
    </message>
</context>
<context>
    <name>TTitleBar</name>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TWinBox</name>
    <message>
        <source>Победа!</source>
        <translation>Victory!</translation>
    </message>
    <message>
        <source>Ура! Вы победили.</source>
        <translation>Hooray! You won.</translation>
    </message>
    <message>
        <source>Искусственному интеллекту далеко до Вашего.</source>
        <translation>Artificial intelligence is no match for yours.</translation>
    </message>
    <message>
        <source>Хотите сыграть еще раз?</source>
        <translation>Want to play again?</translation>
    </message>
    <message>
        <source>Угу</source>
        <translation>Uh-huh</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
</context>
</TS>
