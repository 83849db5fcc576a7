<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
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
        <source>в нём таблицы, списки или цитаты вложены глубже %1 уровней</source>
        <translation>its tables, lists or quotations are nested more than %1 levels deep</translation>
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
        <source>ссылка ведёт на %1 (%2), а не на обычный файл</source>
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
</TS>
