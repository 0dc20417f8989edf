<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ChartOutput</name>
    <message>
        <source>There is not enough memory.</source>
        <translation>Der Arbeitsspeicher reicht nicht aus.</translation>
    </message>
    <message>
        <source>The PDF file %1 could not be written.</source>
        <translation>Die PDF-Datei %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>There is no recording to show.</source>
        <translation>Es gibt keine Aufzeichnung, die gezeigt werden könnte.</translation>
    </message>
    <message>
        <source>The time window is empty.</source>
        <translation>Das Zeitfenster ist leer.</translation>
    </message>
    <message>
        <source>The time window holds no recorded points.</source>
        <translation>Das Zeitfenster enthält keine aufgezeichneten Punkte.</translation>
    </message>
    <message>
        <source>Print to PDF File</source>
        <translation>In PDF-Datei drucken</translation>
    </message>
    <message>
        <source>No file name was given.</source>
        <translation>Es wurde kein Dateiname angegeben.</translation>
    </message>
    <message>
        <source>The picture file must end in .svg or .png: %1</source>
        <translation>Die Bilddatei muss auf .svg oder .png enden: %1</translation>
    </message>
    <message>
        <source>The picture could not be made.</source>
        <translation>Das Bild konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Untitled recording</source>
        <translation>Unbenannte Aufzeichnung</translation>
    </message>
</context>
<context>
    <name>Drugs</name>
    <message>
        <source>Tetrodotoxin</source>
        <translation>Tetrodotoxin</translation>
    </message>
    <message>
        <source>3,4 diaminopyridine</source>
        <translation>3,4-Diaminopyridin</translation>
    </message>
    <message>
        <source>Lidocaine</source>
        <translation>Lidocain</translation>
    </message>
</context>
<context>
    <name>EntryBoxes</name>
    <message>
        <source>Sodium (Na)</source>
        <translation>Natrium (Na)</translation>
    </message>
    <message>
        <source>Potassium (K)</source>
        <translation>Kalium (K)</translation>
    </message>
    <message>
        <source>Concentration</source>
        <translation>Konzentration</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Reizstärke</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Rate</source>
        <translation>Frequenz</translation>
    </message>
</context>
<context>
    <name>Outcome</name>
    <message>
        <source>The folder for %1 could not be found.</source>
        <translation>Der Ordner für %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The file %1 could not be found.</source>
        <translation>Die Datei %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>%1 is not a regular file (it is a folder, a pipe or a device); it was left alone.</source>
        <translation>%1 ist keine gewöhnliche Datei (sondern ein Ordner, eine Pipe oder ein Gerät); sie wurde nicht angerührt.</translation>
    </message>
    <message>
        <source>You are not allowed to write %1.</source>
        <translation>Sie haben keine Berechtigung, %1 zu schreiben.</translation>
    </message>
    <message>
        <source>You are not allowed to read the file %1.</source>
        <translation>Sie haben keine Berechtigung, die Datei %1 zu lesen.</translation>
    </message>
    <message>
        <source>%1 is not a Tavrel recording: it is too short.</source>
        <translation>%1 ist keine Tavrel-Aufzeichnung: sie ist zu kurz.</translation>
    </message>
    <message>
        <source>%1 is not a Tavrel recording.</source>
        <translation>%1 ist keine Tavrel-Aufzeichnung.</translation>
    </message>
    <message>
        <source>There is no room left on the disk for %1; an earlier file of that name is kept as it was.</source>
        <translation>Auf dem Datenträger ist kein Platz mehr für %1; eine frühere Datei dieses Namens bleibt, wie sie war.</translation>
    </message>
    <message>
        <source>The part of %1 after its samples (its stimuli, bath changes, markers and journal) is damaged or was changed by another program; it was left aside.</source>
        <translation>Der Teil von %1 nach den Messpunkten (Reize, Badwechsel, Markierungen und Protokoll) ist beschädigt oder wurde von einem anderen Programm geändert; er wurde beiseitegelassen.</translation>
    </message>
    <message>
        <source>The file %1 could not be read.</source>
        <translation>Die Datei %1 konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>%1 could not be written; an earlier file of that name is kept as it was.</source>
        <translation>%1 konnte nicht geschrieben werden; eine frühere Datei dieses Namens bleibt, wie sie war.</translation>
    </message>
</context>
<context>
    <name>TQtPrompts</name>
    <message>
        <source>Printer Setup</source>
        <translation>Druckereinrichtung</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TScopeDisplay</name>
    <message>
        <source>Chart</source>
        <translation>Schreiber</translation>
    </message>
    <message>
        <source>, nothing recorded in view</source>
        <translation>, im Ausschnitt nichts aufgezeichnet</translation>
    </message>
    <message>
        <source>, %1 to %2 %3 shown</source>
        <translation>, %1 bis %2 %3 gezeigt</translation>
    </message>
    <message>
        <source>; cursor: %1</source>
        <translation>; Cursor: %1</translation>
    </message>
    <message>
        <source>The picture has no size (%1 x %2).</source>
        <translation>Das Bild hat keine Größe (%1 × %2).</translation>
    </message>
    <message>
        <source>The picture could not be drawn.</source>
        <translation>Das Bild konnte nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>The picture could not be completed.</source>
        <translation>Das Bild konnte nicht fertiggestellt werden.</translation>
    </message>
    <message>
        <source>The picture is too large (%1 x %2).</source>
        <translation>Das Bild ist zu groß (%1 × %2).</translation>
    </message>
    <message>
        <source>No printer is selected.</source>
        <translation>Es ist kein Drucker ausgewählt.</translation>
    </message>
    <message>
        <source>The print job could not be started.</source>
        <translation>Der Druckauftrag konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The file %1 could not be written.</source>
        <translation>Die Datei %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The page could not be sent to the printer.</source>
        <translation>Die Seite konnte nicht an den Drucker gesendet werden.</translation>
    </message>
</context>
<context>
    <name>tavrel</name>
    <message>
        <source>The nerve experiment. Without options the experiment window opens; a .tvl file named is loaded.
Without a window: tavrel --run SCRIPT [--seed N]</source>
        <translation>Der Nervenversuch. Ohne Optionen öffnet sich das Versuchsfenster; eine angegebene .tvl-Datei wird geladen.
Ohne Fenster: tavrel --run SKRIPT [--seed N]</translation>
    </message>
    <message>
        <source>Show this text.</source>
        <translation>Diesen Text zeigen.</translation>
    </message>
    <message>
        <source>Show the program&apos;s version.</source>
        <translation>Die Version des Programms zeigen.</translation>
    </message>
    <message>
        <source>Run an experiment script without a window and exit (0 on success).</source>
        <translation>Ein Versuchsskript ohne Fenster ausführen und beenden (0 bei Erfolg).</translation>
    </message>
    <message>
        <source>Seed the random source, so a run can be repeated exactly. Without it the clock seeds the run; the run&apos;s summary names the seed.</source>
        <translation>Startwert des Zufallsgenerators, damit sich ein Lauf genau wiederholen lässt. Ohne ihn setzt die Uhr den Startwert; die Zusammenfassung des Laufs nennt ihn.</translation>
    </message>
    <message>
        <source>An experiment file to open in the window.</source>
        <translation>Eine Versuchsdatei, die im Fenster geöffnet wird.</translation>
    </message>
    <message>
        <source>--run needs a script file</source>
        <translation>--run braucht eine Skriptdatei</translation>
    </message>
    <message>
        <source>--seed needs a whole number</source>
        <translation>--seed braucht eine ganze Zahl</translation>
    </message>
    <message>
        <source>
Script commands, one a line (&apos;#&apos; starts a comment; FROM and TO are times in ms):
</source>
        <translation>
Skriptbefehle, einer je Zeile (&apos;#&apos; beginnt einen Kommentar; FROM und TO sind Zeiten in ms):
</translation>
    </message>
    <message>
        <source>tavrel: %1
Try &apos;tavrel --help&apos;.
</source>
        <translation>tavrel: %1
Mehr dazu mit &apos;tavrel --help&apos;.
</translation>
    </message>
    <message>
        <source>tavrel: no display found; run an experiment script without a window with --run SCRIPT (see --help)
</source>
        <translation>tavrel: keine Anzeige gefunden; ein Versuchsskript läuft ohne Fenster mit --run SKRIPT (siehe --help)
</translation>
    </message>
    <message>
        <source>Replay a saved recording from its journal and check that every sample comes out as stored (0 when it does).</source>
        <translation>Eine gespeicherte Aufzeichnung aus ihrem Protokoll noch einmal aufzeichnen und prüfen, dass jeder Messpunkt wie gespeichert herauskommt (0, wenn ja).</translation>
    </message>
    <message>
        <source>--replay needs a recording file</source>
        <translation>--replay braucht eine Aufzeichnungsdatei</translation>
    </message>
    <message>
        <source>--replay and --run cannot be combined</source>
        <translation>--replay und --run lassen sich nicht zusammen verwenden</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>nicht vorhanden</translation>
    </message>
    <message>
        <source>%1: replays exactly (%2 of its %3 samples recorded again, every one as stored)
</source>
        <translation>%1: lässt sich genau wiederholen (%2 ihrer %3 Messpunkte neu aufgezeichnet, jeder wie gespeichert)
</translation>
    </message>
    <message>
        <source>%1: does not replay exactly: sample %2 (at %3 ms) is %4 in the file but %5 in the replay
</source>
        <translation>%1: lässt sich nicht genau wiederholen: Messpunkt %2 (bei %3 ms) ist %4 in der Datei, aber %5 in der Wiederholung
</translation>
    </message>
    <message>
        <source>the file keeps no journal to replay (it was saved by an older version)</source>
        <translation>die Datei enthält kein Protokoll zum Wiederholen (sie wurde von einer älteren Version gespeichert)</translation>
    </message>
    <message>
        <source>%1: cannot be replayed: %2
</source>
        <translation>%1: lässt sich nicht wiederholen: %2
</translation>
    </message>
    <message>
        <source>Make a class: NAME.tvclass for the students and NAME.tvkey (readable JSON, for the teacher only) with the unknowns and each listed student&apos;s true answers.</source>
        <translation>Eine Klasse anlegen: NAME.tvclass für die Studierenden und NAME.tvkey (lesbares JSON, nur für die Lehrkraft) mit den unbekannten Substanzen und den richtigen Antworten jedes aufgeführten Studierenden.</translation>
    </message>
    <message>
        <source>With --make-class: a file of student IDs, one a line.</source>
        <translation>Mit --make-class: eine Datei mit Kennungen der Studierenden, eine je Zeile.</translation>
    </message>
    <message>
        <source>With --make-class: how many unknown compounds (0 to 20, 4 without it).</source>
        <translation>Mit --make-class: wie viele unbekannte Substanzen (0 bis 20, ohne die Angabe 4).</translation>
    </message>
    <message>
        <source>Work in a class: every new experiment is the student&apos;s own nerve (with --student; also with --run).</source>
        <translation>In einer Klasse arbeiten: jeder neue Versuch ist der eigene Nerv des Studierenden (mit --student; auch mit --run).</translation>
    </message>
    <message>
        <source>With --class: the student&apos;s ID.</source>
        <translation>Mit --class: die Kennung des Studierenden.</translation>
    </message>
    <message>
        <source>Mark a class: each student&apos;s ID.csv answers and replays of their ID*.tvl recordings in the folder named; writes marks.csv there and a line a student.</source>
        <translation>Eine Klasse bewerten: die Antworten ID.csv jedes Studierenden und das Nachspielen seiner Aufzeichnungen ID*.tvl im genannten Ordner; schreibt marks.csv dorthin und eine Zeile je Studierendem.</translation>
    </message>
    <message>
        <source>--seed is only used with --run or --make-class</source>
        <translation>--seed gilt nur zusammen mit --run oder --make-class</translation>
    </message>
    <message>
        <source>--make-class, --class, --mark and --replay cannot be combined</source>
        <translation>--make-class, --class, --mark und --replay lassen sich nicht kombinieren</translation>
    </message>
    <message>
        <source>--make-class and --run cannot be combined</source>
        <translation>--make-class und --run lassen sich nicht kombinieren</translation>
    </message>
    <message>
        <source>--mark and --run cannot be combined</source>
        <translation>--mark und --run lassen sich nicht kombinieren</translation>
    </message>
    <message>
        <source>--students, --unknowns and --out are only used with --make-class</source>
        <translation>--students, --unknowns und --out gelten nur zusammen mit --make-class</translation>
    </message>
    <message>
        <source>--student is only used with --class</source>
        <translation>--student gilt nur zusammen mit --class</translation>
    </message>
    <message>
        <source>--class with --run needs --student ID</source>
        <translation>--class mit --run braucht --student ID</translation>
    </message>
    <message>
        <source>--unknowns needs a whole number from 0 to 20</source>
        <translation>--unknowns braucht eine ganze Zahl von 0 bis 20</translation>
    </message>
    <message>
        <source>--mark needs the key and one folder of submissions</source>
        <translation>--mark braucht den Schlüssel und einen Ordner mit Abgaben</translation>
    </message>
    <message>
        <source>tavrel: %1
</source>
        <translation>tavrel: %1
</translation>
    </message>
    <message>
        <source>tavrel: %1</source>
        <translation>tavrel: %1</translation>
    </message>
    <message>
        <source>With --make-class: replace a class of the same name in the folder. Its class files already handed out can then no longer be marked.</source>
        <translation>Mit --make-class: eine Klasse gleichen Namens im Ordner ersetzen. Ihre bereits ausgegebenen Klassendateien lassen sich dann nicht mehr bewerten.</translation>
    </message>
    <message>
        <source>With --replay: check the recording against the teacher&apos;s class in this key, not the class stored in the recording.</source>
        <translation>Mit --replay: die Aufzeichnung an der Klasse der Lehrkraft in diesem Schlüssel prüfen, nicht an der Klasse, die in der Aufzeichnung gespeichert ist.</translation>
    </message>
    <message>
        <source>--make-class needs the class&apos;s name</source>
        <translation>--make-class braucht den Namen der Klasse</translation>
    </message>
    <message>
        <source>--force is only used with --make-class</source>
        <translation>--force wird nur mit --make-class verwendet</translation>
    </message>
    <message>
        <source>--key is only used with --replay</source>
        <translation>--key wird nur mit --replay verwendet</translation>
    </message>
    <message>
        <source>--key needs a key file</source>
        <translation>--key braucht eine Schlüsseldatei</translation>
    </message>
    <message>
        <source>With --make-class: the folder for the two files, made if it does not exist (the present folder without it).</source>
        <translation>Mit --make-class: der Ordner für die beiden Dateien, angelegt, wenn es ihn nicht gibt (ohne die Angabe der aktuelle Ordner).</translation>
    </message>
</context>
<context>
    <name>tavrel::About</name>
    <message>
        <source>A simulated isolated-nerve experiment for physiology and pharmacology classes.</source>
        <translation>Ein simulierter Versuch am isolierten Nerv für den Physiologie- und Pharmakologieunterricht.</translation>
    </message>
    <message>
        <source>Free software under the MIT licence.</source>
        <translation>Freie Software unter der MIT-Lizenz.</translation>
    </message>
    <message>
        <source>Help &amp;gt; Contents (F1) explains the experiment; &lt;code&gt;man tavrel&lt;/code&gt; explains scripts.</source>
        <translation>Hilfe &amp;gt; Inhalt (F1) erklärt den Versuch; &lt;code&gt;man tavrel&lt;/code&gt; erklärt die Skripte.</translation>
    </message>
    <message>
        <source>The licence, the changes and an example script (examples/demo.tvs) are in %1.</source>
        <translation>Die Lizenz, die Änderungen und ein Beispielskript (examples/demo.tvs) stehen in %1.</translation>
    </message>
</context>
<context>
    <name>tavrel::HelpWindow</name>
    <message>
        <source>Tavrel Help</source>
        <translation>Tavrel-Hilfe</translation>
    </message>
    <message>
        <source>The help file %1 could not be found.</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden.</translation>
    </message>
</context>
<context>
    <name>tavrel::TMainFrm</name>
    <message>
        <source>Full View</source>
        <translation>Gesamtansicht</translation>
    </message>
    <message>
        <source>Undo the chart&apos;s zoom: the whole page and the full voltage range (0)</source>
        <translation>Vergrößerung aufheben: der ganze Bildschirm und der volle Spannungsbereich (0)</translation>
    </message>
    <message>
        <source>Stop Tavrel Program! Are you sure?</source>
        <translation>Tavrel wirklich beenden?</translation>
    </message>
    <message>
        <source>Load Experiment </source>
        <translation>Versuch laden </translation>
    </message>
    <message>
        <source> Nerve Expt. (*.TVL)</source>
        <translation> Nervenversuch (*.TVL)</translation>
    </message>
    <message>
        <source>Save Experiment</source>
        <translation>Versuch speichern</translation>
    </message>
    <message>
        <source>  Nerve Expt. (*.TVL)</source>
        <translation>  Nervenversuch (*.TVL)</translation>
    </message>
    <message>
        <source>Experiment controls</source>
        <translation>Versuchssteuerung</translation>
    </message>
    <message>
        <source>New experiment, stimulator, salt solution and drugs</source>
        <translation>Neuer Versuch, Reizgerät, Salzlösung und Pharmaka</translation>
    </message>
    <message>
        <source>Tissue</source>
        <translation>Präparat</translation>
    </message>
    <message>
        <source>Starts a new experiment with new tissue</source>
        <translation>Beginnt einen neuen Versuch mit einem neuen Präparat</translation>
    </message>
    <message>
        <source>New Experiment</source>
        <translation>Neuer Versuch</translation>
    </message>
    <message>
        <source>Stimulator</source>
        <translation>Reizgerät</translation>
    </message>
    <message>
        <source>Stimulates the nerve with current pulses</source>
        <translation>Reizt den Nerv mit Stromimpulsen</translation>
    </message>
    <message>
        <source>Stimulate Nerve</source>
        <translation>Nerv reizen</translation>
    </message>
    <message>
        <source>Stop stimulus</source>
        <translation>Reizung beenden</translation>
    </message>
    <message>
        <source>Stimulus</source>
        <translation>Reiz</translation>
    </message>
    <message>
        <source>Amplitude and duration of each pulse</source>
        <translation>Reizstärke und Reizdauer jedes Impulses</translation>
    </message>
    <message>
        <source>Stimulus mode</source>
        <translation>Reizart</translation>
    </message>
    <message>
        <source>A single pulse or repeated pulses</source>
        <translation>Ein einzelner Impuls oder wiederholte Impulse</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Einzelreiz</translation>
    </message>
    <message>
        <source>Repeated</source>
        <translation>Reizserie</translation>
    </message>
    <message>
        <source>Repeat rate</source>
        <translation>Reizfrequenz</translation>
    </message>
    <message>
        <source>Rate of repeated pulses</source>
        <translation>Frequenz der wiederholten Impulse</translation>
    </message>
    <message>
        <source>Salt Solution</source>
        <translation>Salzlösung</translation>
    </message>
    <message>
        <source>Sodium and potassium concentrations of the bath</source>
        <translation>Natrium- und Kaliumkonzentration der Badlösung</translation>
    </message>
    <message>
        <source>Sodium concentration of the new salt solution</source>
        <translation>Natriumkonzentration der neuen Salzlösung</translation>
    </message>
    <message>
        <source>Potassium concentration of the new salt solution</source>
        <translation>Kaliumkonzentration der neuen Salzlösung</translation>
    </message>
    <message>
        <source>New Salt Solution</source>
        <translation>Neue Salzlösung</translation>
    </message>
    <message>
        <source>Standard Salt Solution</source>
        <translation>Standard-Salzlösung</translation>
    </message>
    <message>
        <source>Drugs</source>
        <translation>Pharmaka</translation>
    </message>
    <message>
        <source>Channel-blocking drugs added to the bath</source>
        <translation>Kanalblocker, die der Badlösung zugesetzt werden</translation>
    </message>
    <message>
        <source>Drug</source>
        <translation>Pharmakon</translation>
    </message>
    <message>
        <source>Add Drug to Bath</source>
        <translation>Pharmakon zugeben</translation>
    </message>
    <message>
        <source>Remove All Drugs</source>
        <translation>Pharmaka auswaschen</translation>
    </message>
    <message>
        <source>Chart recorder</source>
        <translation>Schreiber</translation>
    </message>
    <message>
        <source>The chart recording and the apparatus</source>
        <translation>Die Schreiberaufzeichnung und der Versuchsaufbau</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>The chart recorder page and the apparatus page</source>
        <translation>Die Seite des Schreibers und die Seite des Versuchsaufbaus</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Chart recorder or experimental setup</source>
        <translation>Schreiber oder Versuchsaufbau</translation>
    </message>
    <message>
        <source>The chart recording, its scroll bar, Record and Stop</source>
        <translation>Die Schreiberaufzeichnung, ihre Bildlaufleiste, Start und Stop</translation>
    </message>
    <message>
        <source>A picture of the apparatus</source>
        <translation>Ein Bild des Versuchsaufbaus</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>Schreiber</translation>
    </message>
    <message>
        <source>The chart recorder</source>
        <translation>Der Schreiber</translation>
    </message>
    <message>
        <source>Experimental Setup</source>
        <translation>Versuchsaufbau</translation>
    </message>
    <message>
        <source>The apparatus</source>
        <translation>Der Versuchsaufbau</translation>
    </message>
    <message>
        <source>Apparatus</source>
        <translation>Versuchsaufbau</translation>
    </message>
    <message>
        <source>A neuron in a bath of salt solution, with a stimulator, a recording micro-electrode and amplifier, salt solution reservoirs and an outflow</source>
        <translation>Ein Neuron in einem Bad aus Salzlösung, mit Reizgerät, ableitender Mikroelektrode und Verstärker, Vorratsgefäßen für Salzlösungen und einem Abfluss</translation>
    </message>
    <message>
        <source>Chart position</source>
        <translation>Position im Schreiber</translation>
    </message>
    <message>
        <source>Moves the chart through the recording when stopped: Page Up and Page Down by a page, the arrow keys by a tenth of a page, Home and End to the start and the end</source>
        <translation>Bewegt den Schreiber bei angehaltener Aufzeichnung durch die Aufzeichnung: Bild auf und Bild ab um eine Seite, die Pfeiltasten um ein Zehntel einer Seite, Pos1 und Ende an den Anfang und das Ende</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Aufzeichnung anhalten</translation>
    </message>
    <message>
        <source>Clear chart recording and start new experiment with new tissue</source>
        <translation>Schreiberaufzeichnung löschen und neuen Versuch mit neuem Präparat beginnen</translation>
    </message>
    <message>
        <source> Stimulator </source>
        <translation> Reizgerät </translation>
    </message>
    <message>
        <source>Stimulate nerve</source>
        <translation>Nerv reizen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Stop repeated stimulation of nerve</source>
        <translation>Wiederholte Reizung des Nervs beenden</translation>
    </message>
    <message>
        <source> Stimulus </source>
        <translation> Reiz </translation>
    </message>
    <message>
        <source>Nerve stimulus current</source>
        <translation>Reizstrom</translation>
    </message>
    <message>
        <source>Nerve stimulus duration</source>
        <translation>Reizdauer</translation>
    </message>
    <message>
        <source>Single nerve stimulus</source>
        <translation>Einzelreiz</translation>
    </message>
    <message>
        <source>Repeated nerve stimulus</source>
        <translation>Reizserie: wiederholte Reizung des Nervs</translation>
    </message>
    <message>
        <source>Stimulus repeat rate</source>
        <translation>Reizfrequenz</translation>
    </message>
    <message>
        <source> Salt Solution  </source>
        <translation> Salzlösung  </translation>
    </message>
    <message>
        <source>Flush bath with new salt solution </source>
        <translation>Bad mit der neuen Salzlösung spülen </translation>
    </message>
    <message>
        <source>Flush bath with standard salt solution</source>
        <translation>Bad mit der Standard-Salzlösung spülen</translation>
    </message>
    <message>
        <source> Drugs </source>
        <translation> Pharmaka </translation>
    </message>
    <message>
        <source>Select drug to add to bath</source>
        <translation>Pharmakon für die Badlösung wählen</translation>
    </message>
    <message>
        <source>Select concentration of drug to be added to bath</source>
        <translation>Konzentration des Pharmakons im Bad wählen</translation>
    </message>
    <message>
        <source>Add drug to bath</source>
        <translation>Pharmakon der Badlösung zusetzen</translation>
    </message>
    <message>
        <source>Remove All Drugs </source>
        <translation>Pharmaka auswaschen </translation>
    </message>
    <message>
        <source>Flush bath with clean salt solution, removing all drugs</source>
        <translation>Bad mit reiner Salzlösung spülen und so alle Pharmaka auswaschen</translation>
    </message>
    <message>
        <source>Start chart recorder running</source>
        <translation>Schreiber starten</translation>
    </message>
    <message>
        <source>Stop chart recorder running</source>
        <translation>Schreiber anhalten</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Load Experiment</source>
        <translation>Versuch &amp;laden</translation>
    </message>
    <message>
        <source>&amp;Save Experiment</source>
        <translation>Versuch &amp;speichern</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>P&amp;rinter Setup</source>
        <translation>Drucker&amp;einrichtung</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Copy Data</source>
        <translation>Daten kopieren</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <translation>Bild kopieren</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>The recording is full (%1 samples). Save it, or start a new experiment, to record more.</source>
        <translation>Die Aufzeichnung ist voll (%1 Messwerte). Speichern Sie sie oder beginnen Sie einen neuen Versuch, um weiter aufzuzeichnen.</translation>
    </message>
    <message>
        <source>Untitled recording</source>
        <translation>Unbenannte Aufzeichnung</translation>
    </message>
    <message>
        <source>%1[*] - %2</source>
        <translation>%1[*] - %2</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>%1 limited to %2</source>
        <translation>%1 auf %2 begrenzt</translation>
    </message>
    <message>
        <source>The recording has not been saved. Save it before closing Tavrel?</source>
        <translation>Die Aufzeichnung wurde nicht gespeichert. Vor dem Beenden von Tavrel speichern?</translation>
    </message>
    <message>
        <source>The recording has not been saved. Save it before starting a new experiment?</source>
        <translation>Die Aufzeichnung wurde nicht gespeichert. Vor Beginn eines neuen Versuchs speichern?</translation>
    </message>
    <message>
        <source>The recording has not been saved. Save it before loading another?</source>
        <translation>Die Aufzeichnung wurde nicht gespeichert. Vor dem Laden einer anderen speichern?</translation>
    </message>
    <message>
        <source>The settings file %1 is not a regular file: the defaults are used and no settings are kept.</source>
        <translation>Die Einstellungsdatei %1 ist keine gewöhnliche Datei: Es gelten die Voreinstellungen, und keine Einstellung wird gespeichert.</translation>
    </message>
    <message>
        <source>The file %1 was cut short: only %2 of its %3 samples could be read, and the missing %4 are shown as 0 mV.</source>
        <translation>Die Datei %1 ist unvollständig: Nur %2 ihrer %3 Messwerte konnten gelesen werden; die fehlenden %4 werden als 0 mV dargestellt.</translation>
    </message>
    <message>
        <source>Parts of the file %1 could not be read as they stand; the recording was loaded as far as it could be.</source>
        <translation>Teile der Datei %1 konnten nicht unverändert gelesen werden; die Aufzeichnung wurde so weit wie möglich geladen.</translation>
    </message>
    <message>
        <source>The recording could not be saved as %1.</source>
        <translation>Die Aufzeichnung konnte nicht als %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>The chart could not be printed.</source>
        <translation>Die Aufzeichnung konnte nicht gedruckt werden.</translation>
    </message>
    <message>
        <source>The chart&apos;s data could not be copied.</source>
        <translation>Die Daten der Aufzeichnung konnten nicht kopiert werden.</translation>
    </message>
    <message>
        <source>The chart&apos;s picture could not be copied.</source>
        <translation>Das Bild der Aufzeichnung konnte nicht kopiert werden.</translation>
    </message>
    <message>
        <source>Recent &amp;Files</source>
        <translation>&amp;Zuletzt geöffnete Dateien</translation>
    </message>
    <message>
        <source>Responses</source>
        <translation>Reizantworten</translation>
    </message>
    <message>
        <source>One row per stimulus, and their sweeps laid over each other</source>
        <translation>Eine Zeile je Reiz und die Durchläufe übereinandergelegt</translation>
    </message>
    <message>
        <source>Concentration in the new salt solution (mM)</source>
        <translation>Konzentration in der neuen Salzlösung (mM)</translation>
    </message>
    <message>
        <source>About Tavrel</source>
        <translation>Über Tavrel</translation>
    </message>
    <message>
        <source>Protocols</source>
        <translation>Protokolle</translation>
    </message>
    <message>
        <source>Threshold, strength-duration, refractory period, trains and drug concentrations measured in one run</source>
        <translation>Schwelle, Reizzeit-Spannungs-Kurve, Refraktärzeit, Reizserien und Pharmakonkonzentrationen in einem Lauf gemessen</translation>
    </message>
    <message>
        <source> Local anaesthetic block </source>
        <translation> Block durch Lokalanästhetika </translation>
    </message>
    <message>
        <source>at rest only (classic)</source>
        <translation>nur in Ruhe (klassisch)</translation>
    </message>
    <message>
        <source>Lidocaine blocks as much at every pulse as at rest: 1 / (1 + C / EC50)</source>
        <translation>Lidocain blockiert bei jedem Impuls so viel wie in Ruhe: 1 / (1 + C / EC50)</translation>
    </message>
    <message>
        <source>use-dependent</source>
        <translation>gebrauchsabhängig</translation>
    </message>
    <message>
        <source>Lidocaine binds to open and inactivated sodium channels: each pulse of a train adds block, which wears off at rest within a second or two</source>
        <translation>Lidocain bindet an offene und inaktivierte Natriumkanäle: Jeder Impuls einer Folge verstärkt den Block, der in Ruhe binnen ein bis zwei Sekunden nachlässt</translation>
    </message>
    <message>
        <source>Local anaesthetic block</source>
        <translation>Block durch Lokalanästhetika</translation>
    </message>
    <message>
        <source>How lidocaine blocks the sodium channels: at rest only, or more with every pulse</source>
        <translation>Wie Lidocain die Natriumkanäle blockiert: nur in Ruhe oder mit jedem Impuls stärker</translation>
    </message>
    <message>
        <source>At rest only (classic)</source>
        <translation>Nur in Ruhe (klassisch)</translation>
    </message>
    <message>
        <source>Use-dependent</source>
        <translation>Gebrauchsabhängig</translation>
    </message>
    <message>
        <source>%1[*] - %2 - %3</source>
        <translation>%1[*] - %2 - %3</translation>
    </message>
    <message>
        <source>The recording has not been saved. Save it before opening the class?</source>
        <translation>Die Aufzeichnung wurde nicht gespeichert. Vor dem Öffnen der Klasse speichern?</translation>
    </message>
    <message>
        <source>Open Class</source>
        <translation>Klasse öffnen</translation>
    </message>
    <message>
        <source>Your student ID for the class %1:</source>
        <translation>Ihre Kennung für die Klasse %1:</translation>
    </message>
    <message>
        <source>Class %1, student %2: every new experiment is your own nerve</source>
        <translation>Klasse %1, Kennung %2: jeder neue Versuch ist Ihr eigener Nerv</translation>
    </message>
    <message>
        <source>Class (*.tvclass)</source>
        <translation>Klasse (*.tvclass)</translation>
    </message>
    <message>
        <source>New Class: the class file for the students</source>
        <translation>Neue Klasse: die Klassendatei für die Studierenden</translation>
    </message>
    <message>
        <source>New Class</source>
        <translation>Neue Klasse</translation>
    </message>
    <message>
        <source>Unknown compounds (0 to %1):</source>
        <translation>Unbekannte Substanzen (0 bis %1):</translation>
    </message>
    <message>
        <source>The number of unknown compounds must be a whole number from 0 to %1.</source>
        <translation>Die Zahl der unbekannten Substanzen muss eine ganze Zahl von 0 bis %1 sein.</translation>
    </message>
    <message>
        <source>Read the students&apos; IDs from a list (one a line), so that the key holds each student&apos;s true answers?</source>
        <translation>Die Kennungen der Studierenden aus einer Liste lesen (eine je Zeile), damit der Schlüssel die richtigen Antworten jedes Studierenden enthält?</translation>
    </message>
    <message>
        <source>New Class: the students&apos; IDs</source>
        <translation>Neue Klasse: die Kennungen der Studierenden</translation>
    </message>
    <message>
        <source>Text (*.txt);;All files (*)</source>
        <translation>Text (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Class %1 made: %2 for the students, %3 for you only (in %4)</source>
        <translation>Klasse %1 angelegt: %2 für die Studierenden, %3 nur für Sie (in %4)</translation>
    </message>
    <message>
        <source>New &amp;Class...</source>
        <translation>Neue &amp;Klasse...</translation>
    </message>
    <message>
        <source>&amp;Open Class...</source>
        <translation>Klasse &amp;öffnen...</translation>
    </message>
    <message>
        <source>Compound %1</source>
        <translation>Substanz %1</translation>
    </message>
    <message>
        <source>Making the class: %1 of %2 students</source>
        <translation>Die Klasse wird angelegt: %1 von %2 Studierenden</translation>
    </message>
    <message>
        <source>New Class cancelled: no file was written</source>
        <translation>Neue Klasse abgebrochen: es wurde keine Datei geschrieben</translation>
    </message>
    <message>
        <source>%1.

Replace the class %2?</source>
        <translation>%1.

Die Klasse %2 ersetzen?</translation>
    </message>
</context>
<context>
    <name>tavrel::TProtocolsPage</name>
    <message>
        <source>The PDF file %1 could not be written.</source>
        <translation>Die PDF-Datei %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Print to PDF File</source>
        <translation>In PDF-Datei drucken</translation>
    </message>
    <message>
        <source>The printer could not be started.</source>
        <translation>Der Drucker konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Drug:</source>
        <translation>Pharmakon:</translation>
    </message>
    <message>
        <source>Drug</source>
        <translation>Pharmakon</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Run the protocol on a copy of the preparation</source>
        <translation>Das Protokoll auf einer Kopie des Präparats ausführen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop the run; what was measured is kept</source>
        <translation>Den Lauf beenden; was gemessen wurde, bleibt erhalten</translation>
    </message>
    <message>
        <source>%v of %m trials</source>
        <translation>%v von %m Versuchen</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Protocol table</source>
        <translation>Protokolltabelle</translation>
    </message>
    <message>
        <source>Plot</source>
        <translation>Grafik</translation>
    </message>
    <message>
        <source>Sweeps laid over each other</source>
        <translation>Übereinandergelegte Durchläufe</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy the table for a spreadsheet</source>
        <translation>Die Tabelle für eine Tabellenkalkulation kopieren</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>CSV exportieren…</translation>
    </message>
    <message>
        <source>Save the table as a CSV file</source>
        <translation>Die Tabelle als CSV-Datei speichern</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <translation>Bild kopieren</translation>
    </message>
    <message>
        <source>Copy the plot and the sweeps as a picture</source>
        <translation>Grafik und Durchläufe als Bild kopieren</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Print the summary, the plot, the sweeps and the table</source>
        <translation>Zusammenfassung, Grafik, Durchläufe und Tabelle drucken</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokoll:</translation>
    </message>
    <message>
        <source>It runs on a copy of the preparation: bath and drugs settled at their targets, at rest before each trial, noise off; the recording is not touched.</source>
        <translation>Es läuft auf einer Kopie des Präparats: Bad und Pharmaka auf ihre Zielwerte eingeschwungen, vor jedem Versuch in Ruhe, ohne Rauschen; die Aufzeichnung bleibt unberührt.</translation>
    </message>
    <message>
        <source>from %1 to %2 %3</source>
        <translation>von %1 bis %2 %3</translation>
    </message>
    <message>
        <source>Values separated by spaces, each %1</source>
        <translation>Durch Leerzeichen getrennte Werte, jeder %1</translation>
    </message>
    <message>
        <source>One value %1</source>
        <translation>Ein Wert %1</translation>
    </message>
    <message>
        <source>%1: type one or more numbers</source>
        <translation>%1: Geben Sie eine oder mehrere Zahlen ein</translation>
    </message>
    <message>
        <source>%1: type one number</source>
        <translation>%1: Geben Sie eine Zahl ein</translation>
    </message>
    <message>
        <source>%1: %2 is outside %3 to %4 %5</source>
        <translation>%1: %2 liegt außerhalb von %3 bis %4 %5</translation>
    </message>
    <message>
        <source>Running…</source>
        <translation>Läuft…</translation>
    </message>
    <message>
        <source>; trials: %1</source>
        <translation>; Versuche: %1</translation>
    </message>
    <message>
        <source>Export Protocol Table</source>
        <translation>Protokolltabelle exportieren</translation>
    </message>
    <message>
        <source>Comma-separated values (*.csv)</source>
        <translation>Kommagetrennte Werte (*.csv)</translation>
    </message>
    <message>
        <source>The table could not be written to %1.
%2</source>
        <translation>Die Tabelle konnte nicht nach %1 geschrieben werden.
%2</translation>
    </message>
</context>
<context>
    <name>tavrel::TResponsesPage</name>
    <message>
        <source>Legend of the overlaid sweeps</source>
        <translation>Legende der übereinandergelegten Durchläufe</translation>
    </message>
    <message>
        <source>Select rows to lay their sweeps over each other.</source>
        <translation>Wählen Sie Zeilen aus, um ihre Durchläufe übereinanderzulegen.</translation>
    </message>
    <message>
        <source>%L1 of %L2 shown</source>
        <translation>%L1 von %L2 gezeigt</translation>
    </message>
    <message>
        <source>%1 ms: %2</source>
        <translation>%1 ms: %2</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy the selected rows, or all, for a spreadsheet</source>
        <translation>Die ausgewählten Zeilen (oder alle) für eine Tabellenkalkulation kopieren</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>CSV exportieren…</translation>
    </message>
    <message>
        <source>Save the table as a CSV file</source>
        <translation>Die Tabelle als CSV-Datei speichern</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <translation>Bild kopieren</translation>
    </message>
    <message>
        <source>Copy the overlaid sweeps as a picture</source>
        <translation>Die übereinandergelegten Durchläufe als Bild kopieren</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Print the overlaid sweeps</source>
        <translation>Die übereinandergelegten Durchläufe drucken</translation>
    </message>
    <message>
        <source>stimulus</source>
        <translation>Reiz</translation>
    </message>
    <message>
        <source>Responses</source>
        <translation>Reizantworten</translation>
    </message>
    <message>
        <source>One row per stimulus: the pulse, the bath and the response</source>
        <translation>Eine Zeile je Reiz: der Reizimpuls, die Badlösung und die Reizantwort</translation>
    </message>
    <message>
        <source>Overlaid sweeps</source>
        <translation>Übereinandergelegte Durchläufe</translation>
    </message>
    <message>
        <source>%1 nA</source>
        <translation>%1 nA</translation>
    </message>
    <message>
        <source>detected</source>
        <translation>erkannt</translation>
    </message>
    <message>
        <source>Na %1, K %2 mM</source>
        <translation>Na %1, K %2 mM</translation>
    </message>
    <message>
        <source>%1 ms: %2; %3</source>
        <translation>%1 ms: %2; %3</translation>
    </message>
    <message>
        <source>logged</source>
        <translation>protokolliert</translation>
    </message>
    <message numerus="yes">
        <source>%n response(s), %1 found in the trace</source>
        <translation>
            <numerusform>%n Reizantwort, %1 in der Spur gefunden</numerusform>
            <numerusform>%n Reizantworten, %1 in der Spur gefunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n response(s)</source>
        <translation>
            <numerusform>%n Reizantwort</numerusform>
            <numerusform>%n Reizantworten</numerusform>
        </translation>
    </message>
    <message>
        <source>Export Responses</source>
        <translation>Reizantworten exportieren</translation>
    </message>
    <message>
        <source>Comma-separated values (*.csv)</source>
        <translation>Kommagetrennte Werte (*.csv)</translation>
    </message>
    <message>
        <source>The responses could not be written to %1.
%2</source>
        <translation>Die Reizantworten konnten nicht in %1 geschrieben werden.
%2</translation>
    </message>
    <message>
        <source>Onset (ms)</source>
        <translation>Beginn (ms)</translation>
    </message>
    <message>
        <source>Stimulus (nA)</source>
        <translation>Reizstrom (nA)</translation>
    </message>
    <message>
        <source>Duration (ms)</source>
        <translation>Reizdauer (ms)</translation>
    </message>
    <message>
        <source>Baseline (mV)</source>
        <translation>Grundlinie (mV)</translation>
    </message>
    <message>
        <source>Peak (mV)</source>
        <translation>Spitze (mV)</translation>
    </message>
    <message>
        <source>Amplitude (mV)</source>
        <translation>Amplitude (mV)</translation>
    </message>
    <message>
        <source>Time to peak (ms)</source>
        <translation>Zeit bis zur Spitze (ms)</translation>
    </message>
    <message>
        <source>Half width (ms)</source>
        <translation>Halbwertsbreite (ms)</translation>
    </message>
    <message>
        <source>Max rise (V/s)</source>
        <translation>Max. Anstieg (V/s)</translation>
    </message>
    <message>
        <source>Undershoot (mV)</source>
        <translation>Nachhyperpolarisation (mV)</translation>
    </message>
    <message>
        <source>Fired</source>
        <translation>Aktionspotential</translation>
    </message>
    <message>
        <source>Na target (mM)</source>
        <translation>Na eingestellt (mM)</translation>
    </message>
    <message>
        <source>K target (mM)</source>
        <translation>K eingestellt (mM)</translation>
    </message>
    <message>
        <source>Drugs, target</source>
        <translation>Pharmaka, eingestellt</translation>
    </message>
    <message>
        <source>Na acting (mM)</source>
        <translation>Na wirksam (mM)</translation>
    </message>
    <message>
        <source>K acting (mM)</source>
        <translation>K wirksam (mM)</translation>
    </message>
    <message>
        <source>Drugs acting</source>
        <translation>Pharmaka wirksam</translation>
    </message>
    <message>
        <source>%1 (cut)</source>
        <translation>%1 (abgebrochen)</translation>
    </message>
    <message>
        <source>%1 (settling)</source>
        <translation>%1 (stellt sich ein)</translation>
    </message>
</context>
<context>
    <name>tavrel::TScriptRunner</name>
    <message>
        <source>window asked %1; answered No</source>
        <translation>Fenster fragte %1; Antwort: Nein</translation>
    </message>
    <message>
        <source>the printed page of the recording as a PDF file</source>
        <translation>die gedruckte Seite der Aufzeichnung als PDF-Datei</translation>
    </message>
    <message>
        <source>missing file name</source>
        <translation>Dateiname fehlt</translation>
    </message>
    <message>
        <source>the copied picture of the recording as a file</source>
        <translation>das kopierte Bild der Aufzeichnung als Datei</translation>
    </message>
    <message>
        <source>the file name must end in .svg or .png</source>
        <translation>der Dateiname muss auf .svg oder .png enden</translation>
    </message>
    <message>
        <source>the experiment window as a PNG picture</source>
        <translation>das Versuchsfenster als PNG-Bild</translation>
    </message>
    <message>
        <source>screenshot needs the program&apos;s window system (run with tavrel)</source>
        <translation>screenshot braucht das Fenstersystem des Programms (mit tavrel ausführen)</translation>
    </message>
    <message>
        <source>the window could not be drawn</source>
        <translation>das Fenster konnte nicht gezeichnet werden</translation>
    </message>
    <message>
        <source>unclosed quote</source>
        <translation>Anführungszeichen nicht geschlossen</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source> (usage: %1)</source>
        <translation> (Aufruf: %1)</translation>
    </message>
    <message>
        <source>missing number</source>
        <translation>Zahl fehlt</translation>
    </message>
    <message>
        <source>bad number %1</source>
        <translation>ungültige Zahl %1</translation>
    </message>
    <message>
        <source>unexpected unit %1 after %2</source>
        <translation>unerwartete Einheit %1 nach %2</translation>
    </message>
    <message>
        <source>%1 %2 %3 is outside the box&apos;s limits; set to %4 %3</source>
        <translation>%1 %2 %3 liegt außerhalb der Grenzen des Eingabefelds; auf %4 %3 gesetzt</translation>
    </message>
    <message>
        <source>missing TO</source>
        <translation>TO fehlt</translation>
    </message>
    <message>
        <source>unexpected %1</source>
        <translation>unerwartet: %1</translation>
    </message>
    <message>
        <source>FROM is after TO</source>
        <translation>FROM liegt nach TO</translation>
    </message>
    <message>
        <source>cannot open script: %1</source>
        <translation>Skript kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>unbekannter Befehl %1</translation>
    </message>
    <message>
        <source>line is longer than %1 bytes; is this a script?</source>
        <translation>Zeile ist länger als %1 Bytes; ist das ein Skript?</translation>
    </message>
    <message>
        <source>cannot read script: %1</source>
        <translation>Skript kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1: recorded %2 points</source>
        <translation>%1: %2 Punkte aufgezeichnet</translation>
    </message>
    <message>
        <source>; the recording holds %1 points</source>
        <translation>; die Aufzeichnung enthält %1 Punkte</translation>
    </message>
    <message>
        <source> (%1 ms), </source>
        <translation> (%1 ms), </translation>
    </message>
    <message>
        <source>1 marker; </source>
        <translation>1 Markierung; </translation>
    </message>
    <message>
        <source>%1 markers; </source>
        <translation>%1 Markierungen; </translation>
    </message>
    <message>
        <source>no files written</source>
        <translation>keine Dateien geschrieben</translation>
    </message>
    <message>
        <source>wrote %1</source>
        <translation>geschrieben: %1</translation>
    </message>
    <message>
        <source>; seed %1</source>
        <translation>; Startwert %1</translation>
    </message>
    <message>
        <source>too many arguments (quote a name with spaces)</source>
        <translation>zu viele Argumente (einen Namen mit Leerzeichen in Anführungszeichen setzen)</translation>
    </message>
    <message>
        <source>seed the random source; at the top, redraws the preparation</source>
        <translation>Startwert des Zufallsgenerators; am Anfang wird das Präparat neu gezogen</translation>
    </message>
    <message>
        <source>missing seed</source>
        <translation>Startwert fehlt</translation>
    </message>
    <message>
        <source>bad seed %1</source>
        <translation>ungültiger Startwert %1</translation>
    </message>
    <message>
        <source>switch the membrane current noise</source>
        <translation>das Rauschen des Membranstroms ein- oder ausschalten</translation>
    </message>
    <message>
        <source>expected on or off</source>
        <translation>on oder off erwartet</translation>
    </message>
    <message>
        <source>a fresh preparation, recording emptied</source>
        <translation>ein frisches Präparat, Aufzeichnung geleert</translation>
    </message>
    <message>
        <source>load an experiment file (.tvl)</source>
        <translation>eine Versuchsdatei laden (.tvl)</translation>
    </message>
    <message>
        <source>save the recording and its markers (.tvl)</source>
        <translation>die Aufzeichnung mit ihren Markierungen speichern (.tvl)</translation>
    </message>
    <message>
        <source>run the recorder for a while</source>
        <translation>den Schreiber eine Zeit lang laufen lassen</translation>
    </message>
    <message>
        <source>missing unit after %1</source>
        <translation>Einheit fehlt nach %1</translation>
    </message>
    <message>
        <source>negative duration</source>
        <translation>negative Dauer</translation>
    </message>
    <message>
        <source>points must be a whole number</source>
        <translation>Punkte müssen eine ganze Zahl sein</translation>
    </message>
    <message>
        <source>the sample buffer is full (%1 points); recording stopped</source>
        <translation>der Messwertspeicher ist voll (%1 Punkte); Aufzeichnung angehalten</translation>
    </message>
    <message>
        <source>stimulus current</source>
        <translation>Reizstrom</translation>
    </message>
    <message>
        <source>stimulus pulse duration</source>
        <translation>Dauer des Reizimpulses</translation>
    </message>
    <message>
        <source>pulse rate of repeated stimuli</source>
        <translation>Impulsfrequenz wiederholter Reize</translation>
    </message>
    <message>
        <source>one pulse a stimulus</source>
        <translation>ein Impuls je Reiz</translation>
    </message>
    <message>
        <source>pulses at the rate until stopped</source>
        <translation>Impulse mit der Reizfrequenz bis zum Anhalten</translation>
    </message>
    <message>
        <source>Stimulate Nerve</source>
        <translation>Nerv reizen</translation>
    </message>
    <message>
        <source>Stop Stimulus</source>
        <translation>Reizung beenden</translation>
    </message>
    <message>
        <source>a new salt solution</source>
        <translation>eine neue Salzlösung</translation>
    </message>
    <message>
        <source>the standard salt solution</source>
        <translation>die Standard-Salzlösung</translation>
    </message>
    <message>
        <source>add a drug to the bath</source>
        <translation>ein Pharmakon der Badlösung zusetzen</translation>
    </message>
    <message>
        <source>missing drug name or concentration</source>
        <translation>Name oder Konzentration des Pharmakons fehlt</translation>
    </message>
    <message>
        <source>unknown drug %1</source>
        <translation>unbekanntes Pharmakon %1</translation>
    </message>
    <message>
        <source>flush the bath of drugs</source>
        <translation>die Pharmaka aus dem Bad auswaschen</translation>
    </message>
    <message>
        <source>the recording as comma-separated times and potentials</source>
        <translation>die Aufzeichnung als kommagetrennte Zeiten und Potentiale</translation>
    </message>
    <message>
        <source>one row per stimulus: the pulse, the bath and the response measured</source>
        <translation>eine Zeile je Reiz: der Reizimpuls, die Badlösung und die gemessene Reizantwort</translation>
    </message>
    <message>
        <source>missing drug name</source>
        <translation>Name des Pharmakons fehlt</translation>
    </message>
    <message>
        <source>unknown parameter %1</source>
        <translation>unbekannter Parameter %1</translation>
    </message>
    <message>
        <source>%1 given twice</source>
        <translation>%1 zweimal angegeben</translation>
    </message>
    <message>
        <source>missing value after %1</source>
        <translation>Wert nach %1 fehlt</translation>
    </message>
    <message>
        <source>%1 takes one value</source>
        <translation>%1 nimmt einen Wert</translation>
    </message>
    <message>
        <source>local anaesthetics block at rest only, or use-dependently</source>
        <translation>Lokalanästhetika blockieren nur in Ruhe oder gebrauchsabhängig</translation>
    </message>
    <message>
        <source>print the nerve&apos;s drawn potencies (EC50, M)</source>
        <translation>die für diesen Nerv gezogenen Wirkstärken ausgeben (EC50, M)</translation>
    </message>
    <message>
        <source>expected classic or use-dependent</source>
        <translation>classic oder use-dependent erwartet</translation>
    </message>
    <message>
        <source>%1 is not available in a class session: finding the nerve&apos;s values is the class&apos;s task</source>
        <translation>%1 steht in einer Klasse nicht zur Verfügung: die Werte des Nervs zu finden, ist die Aufgabe</translation>
    </message>
</context>
<context>
    <name>tavrel::classroom</name>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>the answers file is too large</source>
        <translation>die Antwortdatei ist zu groß</translation>
    </message>
    <message>
        <source>the answers file is not text</source>
        <translation>die Antwortdatei ist kein Text</translation>
    </message>
    <message>
        <source>the answers file is not UTF-8 text</source>
        <translation>die Antwortdatei ist kein UTF-8-Text</translation>
    </message>
    <message>
        <source>a quote is not closed</source>
        <translation>ein Anführungszeichen wird nicht geschlossen</translation>
    </message>
    <message>
        <source>expected three columns: student_id,quantity,value</source>
        <translation>drei Spalten erwartet: student_id,quantity,value</translation>
    </message>
    <message>
        <source>too many rows</source>
        <translation>zu viele Zeilen</translation>
    </message>
    <message>
        <source>the row names student %1, not %2</source>
        <translation>die Zeile nennt den Studierenden %1, nicht %2</translation>
    </message>
    <message>
        <source>the quantity is missing or too long</source>
        <translation>die Größe fehlt oder ist zu lang</translation>
    </message>
    <message>
        <source>%1 is given twice (first on line %2)</source>
        <translation>%1 steht zweimal da (zuerst in Zeile %2)</translation>
    </message>
    <message>
        <source>the answers file holds no answers</source>
        <translation>die Antwortdatei enthält keine Antworten</translation>
    </message>
    <message>
        <source>tavrel: %1</source>
        <translation>tavrel: %1</translation>
    </message>
    <message>
        <source>tavrel: %1 is not a folder</source>
        <translation>tavrel: %1 ist kein Ordner</translation>
    </message>
    <message>
        <source>Class %1: %2 for the students, %3 for the teacher only; %4 unknown compounds, true answers of %5 students</source>
        <translation>Klasse %1: %2 für die Studierenden, %3 nur für die Lehrkraft; %4 unbekannte Substanzen, richtige Antworten von %5 Studierenden</translation>
    </message>
    <message>
        <source>tavrel: warning: %1</source>
        <translation>tavrel: Warnung: %1</translation>
    </message>
    <message>
        <source>tavrel: %1: %2</source>
        <translation>tavrel: %1: %2</translation>
    </message>
    <message>
        <source>the class file is cut short</source>
        <translation>die Klassendatei ist abgeschnitten</translation>
    </message>
    <message>
        <source>the class file holds a text that is too long</source>
        <translation>die Klassendatei enthält einen zu langen Text</translation>
    </message>
    <message>
        <source>this is not a class file</source>
        <translation>dies ist keine Klassendatei</translation>
    </message>
    <message>
        <source>the class file was made by a newer version of the program</source>
        <translation>die Klassendatei wurde mit einer neueren Version des Programms erstellt</translation>
    </message>
    <message>
        <source>the class file&apos;s format is unknown</source>
        <translation>das Format der Klassendatei ist unbekannt</translation>
    </message>
    <message>
        <source>the class file is damaged (its size is impossible)</source>
        <translation>die Klassendatei ist beschädigt (ihre Größe ist unmöglich)</translation>
    </message>
    <message>
        <source>the class file is damaged (bytes after its end)</source>
        <translation>die Klassendatei ist beschädigt (Bytes nach ihrem Ende)</translation>
    </message>
    <message>
        <source>the class file is damaged (its checksum does not match)</source>
        <translation>die Klassendatei ist beschädigt (ihre Prüfsumme stimmt nicht)</translation>
    </message>
    <message>
        <source>the class file&apos;s name is not valid text</source>
        <translation>der Name in der Klassendatei ist kein gültiger Text</translation>
    </message>
    <message>
        <source>the class file&apos;s variation is out of range</source>
        <translation>die Streuung in der Klassendatei liegt außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>the class file holds too many compounds</source>
        <translation>die Klassendatei enthält zu viele Substanzen</translation>
    </message>
    <message>
        <source>the class file names a compound wrongly</source>
        <translation>die Klassendatei benennt eine Substanz falsch</translation>
    </message>
    <message>
        <source>a compound in the class file is out of range</source>
        <translation>eine Substanz in der Klassendatei liegt außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>the file is too large</source>
        <translation>die Datei ist zu groß</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is missing or out of range</source>
        <translation>%1: „%2“ fehlt oder liegt außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is missing or not a text</source>
        <translation>%1: „%2“ fehlt oder ist kein Text</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is missing or not true/false</source>
        <translation>%1: „%2“ fehlt oder ist nicht true/false</translation>
    </message>
    <message>
        <source>the key is not valid JSON (%1 at byte %2)</source>
        <translation>der Schlüssel ist kein gültiges JSON (%1 bei Byte %2)</translation>
    </message>
    <message>
        <source>this is not a class key</source>
        <translation>dies ist kein Klassenschlüssel</translation>
    </message>
    <message>
        <source>the key was made by another version of the program</source>
        <translation>der Schlüssel wurde mit einer anderen Version des Programms erstellt</translation>
    </message>
    <message>
        <source>key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>key: the class&apos;s name is too long</source>
        <translation>Schlüssel: der Name der Klasse ist zu lang</translation>
    </message>
    <message>
        <source>key: &quot;seed&quot; is missing or not a whole number</source>
        <translation>Schlüssel: „seed“ fehlt oder ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>variation</source>
        <translation>Streuung</translation>
    </message>
    <message>
        <source>key: &quot;unknowns&quot; is missing</source>
        <translation>Schlüssel: „unknowns“ fehlt</translation>
    </message>
    <message>
        <source>key: too many unknowns</source>
        <translation>Schlüssel: zu viele unbekannte Substanzen</translation>
    </message>
    <message>
        <source>unknown %1</source>
        <translation>Substanz %1</translation>
    </message>
    <message>
        <source>%1: the profile is none of the four</source>
        <translation>%1: das Profil ist keines der vier</translation>
    </message>
    <message>
        <source>%1: the name is used twice</source>
        <translation>%1: der Name kommt zweimal vor</translation>
    </message>
    <message>
        <source>key: %1</source>
        <translation>Schlüssel: %1</translation>
    </message>
    <message>
        <source>key: &quot;students&quot; is missing</source>
        <translation>Schlüssel: „students“ fehlt</translation>
    </message>
    <message>
        <source>key: the student ID &quot;%1&quot; is not valid</source>
        <translation>Schlüssel: die Kennung „%1“ ist nicht gültig</translation>
    </message>
    <message>
        <source>student %1: not a set of values</source>
        <translation>Studierende(r) %1: keine Menge von Werten</translation>
    </message>
    <message>
        <source>student %1: &quot;%2&quot; is not a number</source>
        <translation>Studierende(r) %1: „%2“ ist keine Zahl</translation>
    </message>
    <message>
        <source>does not replay: sample %1 (at %2 ms) is %3 in the file but %4 in the replay</source>
        <translation>lässt sich nicht nachspielen: Messpunkt %1 (bei %2 ms) ist %3 in der Datei, aber %4 beim Nachspielen</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <source>cannot be replayed: %1</source>
        <translation>kann nicht nachgespielt werden: %1</translation>
    </message>
    <message>
        <source>not recorded in a class session</source>
        <translation>nicht in einer Klasse aufgezeichnet</translation>
    </message>
    <message>
        <source>recorded in another class</source>
        <translation>in einer anderen Klasse aufgezeichnet</translation>
    </message>
    <message>
        <source>carries the ID %1</source>
        <translation>trägt die Kennung %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a student ID: use 1 to 64 letters, digits, &apos;-&apos;, &apos;_&apos; or &apos;.&apos;</source>
        <translation>&apos;%1&apos; ist keine Kennung: 1 bis 64 Buchstaben, Ziffern, &apos;-&apos;, &apos;_&apos; oder &apos;.&apos; verwenden</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be a class&apos;s name (no slashes, not empty, at most 100 characters)</source>
        <translation>&apos;%1&apos; kann nicht Name einer Klasse sein (keine Schrägstriche, nicht leer, höchstens 100 Zeichen)</translation>
    </message>
    <message>
        <source>a class has 0 to %1 unknown compounds</source>
        <translation>eine Klasse hat 0 bis %1 unbekannte Substanzen</translation>
    </message>
    <message>
        <source>%1 is listed twice</source>
        <translation>%1 steht zweimal in der Liste</translation>
    </message>
    <message>
        <source>%1 belongs to no student of the key</source>
        <translation>%1 gehört zu keinem Studierenden des Schlüssels</translation>
    </message>
    <message>
        <source>no answers file %1.csv</source>
        <translation>keine Antwortdatei %1.csv</translation>
    </message>
    <message>
        <source>not reported</source>
        <translation>nicht angegeben</translation>
    </message>
    <message>
        <source>not a number</source>
        <translation>keine Zahl</translation>
    </message>
    <message>
        <source>the key holds no true value</source>
        <translation>der Schlüssel enthält keinen wahren Wert</translation>
    </message>
    <message>
        <source>off by %1 %</source>
        <translation>um %1 % daneben</translation>
    </message>
    <message>
        <source>another profile</source>
        <translation>ein anderes Profil</translation>
    </message>
    <message>
        <source>names none of the four profiles</source>
        <translation>nennt keines der vier Profile</translation>
    </message>
    <message>
        <source>matches student %1</source>
        <translation>passt zu Studierendem %1</translation>
    </message>
    <message>
        <source>replays exactly</source>
        <translation>lässt sich genau nachspielen</translation>
    </message>
    <message>
        <source>no recording submitted</source>
        <translation>keine Aufzeichnung abgegeben</translation>
    </message>
    <message>
        <source>%1: %2 of %3 answers right</source>
        <translation>%1: %2 von %3 Antworten richtig</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>; %1 of %2 recordings replay</source>
        <translation>; %1 von %2 Aufzeichnungen lassen sich nachspielen</translation>
    </message>
    <message>
        <source>key: the student IDs %1 and %2 differ only in case; IDs ignore case</source>
        <translation>Schlüssel: die Kennungen %1 und %2 unterscheiden sich nur in Groß- und Kleinschreibung; Kennungen achten nicht darauf</translation>
    </message>
    <message>
        <source>%1 and %2 differ only in case; IDs ignore case, so they would be one student</source>
        <translation>%1 und %2 unterscheiden sich nur in Groß- und Kleinschreibung; Kennungen achten nicht darauf, beide wären also ein Studierender</translation>
    </message>
    <message>
        <source>making the class was cancelled</source>
        <translation>das Anlegen der Klasse wurde abgebrochen</translation>
    </message>
    <message>
        <source>more than one answers file: %1</source>
        <translation>mehr als eine Antwortdatei: %1</translation>
    </message>
    <message>
        <source>tavrel: the key lists no students, and %1 holds no answers file (ID.csv) to find them by</source>
        <translation>tavrel: Der Schlüssel führt keine Studierenden, und %1 enthält keine Antwortdatei (ID.csv), über die sie sich finden ließen</translation>
    </message>
    <message>
        <source>The key lists no students: measuring the true answers of %1 students who handed in answers</source>
        <translation>Der Schlüssel führt keine Studierenden: Die richtigen Antworten der %1 Studierenden, die Antworten abgegeben haben, werden gemessen</translation>
    </message>
    <message>
        <source>no recorded measurement</source>
        <translation>keine aufgezeichnete Messung</translation>
    </message>
    <message>
        <source>tavrel: %1. To replace it, run again with --force</source>
        <translation>tavrel: %1. Um sie zu ersetzen, rufen Sie den Befehl noch einmal mit --force auf</translation>
    </message>
    <message>
        <source>tavrel: %1 of %2 recordings replayed</source>
        <translation>tavrel: %1 von %2 Aufzeichnungen nachgerechnet</translation>
    </message>
    <message>
        <source>tavrel: %1 is a link and cannot be removed: no marks written</source>
        <translation>tavrel: %1 ist eine Verknüpfung und lässt sich nicht entfernen: keine Bewertung geschrieben</translation>
    </message>
    <message>
        <source>tavrel: warning: %1 was a link; the link is removed and the marks are written as a new file</source>
        <translation>tavrel: Warnung: %1 war eine Verknüpfung; die Verknüpfung wurde entfernt und die Bewertung als neue Datei geschrieben</translation>
    </message>
    <message>
        <source>checked against the class %1: not recorded in a class session</source>
        <translation>an der Klasse %1 geprüft: nicht in einer Klassensitzung aufgezeichnet</translation>
    </message>
    <message>
        <source>checked as student %1 of the class %2: recorded in another class of the same name (made with another seed)</source>
        <translation>als Studierende(r) %1 der Klasse %2 geprüft: in einer anderen Klasse gleichen Namens aufgezeichnet (mit anderem Startwert angelegt)</translation>
    </message>
    <message>
        <source>checked as student %1 of the class %2: recorded in the class %3</source>
        <translation>als Studierende(r) %1 der Klasse %2 geprüft: in der Klasse %3 aufgezeichnet</translation>
    </message>
    <message>
        <source>the class %1 exists already (%2): made again, it would get a new seed and a new key, and the class files handed out could no longer be marked</source>
        <translation>die Klasse %1 gibt es schon (%2): neu angelegt, bekäme sie einen neuen Startwert und einen neuen Schlüssel, und die ausgegebenen Klassendateien ließen sich nicht mehr bewerten</translation>
    </message>
    <message>
        <source>more than %1 students: a class holds at most %1</source>
        <translation>mehr als %1 Studierende: eine Klasse umfasst höchstens %1</translation>
    </message>
    <message>
        <source>%1 is not a plain file: not read</source>
        <translation>%1 ist keine gewöhnliche Datei: nicht gelesen</translation>
    </message>
    <message>
        <source>tavrel: %1 of %2 students measured</source>
        <translation>tavrel: %1 von %2 Studierenden gemessen</translation>
    </message>
    <message>
        <source>Marks of %1 students written to %2, their grades to %3</source>
        <translation>Bewertung von %1 Studierenden in %2 geschrieben, ihre Noten in %3</translation>
    </message>
    <message>
        <source>tavrel: %1 does not exist and cannot be made</source>
        <translation>tavrel: %1 gibt es nicht und kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>tavrel::protocols</name>
    <message>
        <source>time from the first pulse (ms)</source>
        <translation>Zeit ab dem ersten Impuls (ms)</translation>
    </message>
    <message>
        <source>%1 none</source>
        <translation>%1 keine</translation>
    </message>
    <message>
        <source>threshold ratio</source>
        <translation>Schwellenverhältnis</translation>
    </message>
    <message>
        <source>Responses at threshold</source>
        <translation>Reizantworten an der Schwelle</translation>
    </message>
    <message>
        <source>threshold without drug</source>
        <translation>Schwelle ohne Pharmakon</translation>
    </message>
    <message>
        <source>no spike from</source>
        <translation>kein Aktionspotential ab</translation>
    </message>
    <message>
        <source>Threshold against concentration</source>
        <translation>Schwelle gegen Konzentration</translation>
    </message>
    <message>
        <source>concentration (M)</source>
        <translation>Konzentration (M)</translation>
    </message>
    <message>
        <source>control</source>
        <translation>Kontrolle</translation>
    </message>
    <message>
        <source>Concentration series</source>
        <translation>Konzentrationsreihe</translation>
    </message>
    <message>
        <source>Concentrations</source>
        <translation>Konzentrationen</translation>
    </message>
    <message>
        <source>Pulse duration</source>
        <translation>Impulsdauer</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>a single pulse does not fire with the stimulator&apos;s maximum, so there is nothing to condition</source>
        <translation>ein Einzelimpuls löst auch mit dem Maximum des Reizgeräts nicht aus; es gibt nichts zu konditionieren</translation>
    </message>
    <message>
        <source>test threshold ratio</source>
        <translation>Schwellenverhältnis des Tests</translation>
    </message>
    <message>
        <source>Conditioning and test at threshold</source>
        <translation>Konditionierung und Test an der Schwelle</translation>
    </message>
    <message>
        <source>single-pulse threshold</source>
        <translation>Schwelle des Einzelimpulses</translation>
    </message>
    <message>
        <source>absolute refractory period</source>
        <translation>absolute Refraktärzeit</translation>
    </message>
    <message>
        <source>relative refractory period</source>
        <translation>relative Refraktärzeit</translation>
    </message>
    <message>
        <source>Recovery of excitability</source>
        <translation>Erholung der Erregbarkeit</translation>
    </message>
    <message>
        <source>interval (ms)</source>
        <translation>Intervall (ms)</translation>
    </message>
    <message>
        <source>single pulse</source>
        <translation>Einzelimpuls</translation>
    </message>
    <message>
        <source>absolute</source>
        <translation>absolut</translation>
    </message>
    <message>
        <source>relative</source>
        <translation>relativ</translation>
    </message>
    <message>
        <source>Refractory period</source>
        <translation>Refraktärzeit</translation>
    </message>
    <message>
        <source>Intervals</source>
        <translation>Intervalle</translation>
    </message>
    <message>
        <source>thresholds</source>
        <translation>Schwellen</translation>
    </message>
    <message>
        <source>rheobase</source>
        <translation>Rheobase</translation>
    </message>
    <message>
        <source>chronaxie</source>
        <translation>Chronaxie</translation>
    </message>
    <message>
        <source>Strength-duration curve</source>
        <translation>Reizzeit-Spannungs-Kurve</translation>
    </message>
    <message>
        <source>pulse duration (ms)</source>
        <translation>Impulsdauer (ms)</translation>
    </message>
    <message>
        <source>threshold (nA)</source>
        <translation>Schwelle (nA)</translation>
    </message>
    <message>
        <source>Weiss rheobase</source>
        <translation>Rheobase nach Weiss</translation>
    </message>
    <message>
        <source>Weiss chronaxie</source>
        <translation>Chronaxie nach Weiss</translation>
    </message>
    <message>
        <source>Lapicque rheobase</source>
        <translation>Rheobase nach Lapicque</translation>
    </message>
    <message>
        <source>Lapicque chronaxie</source>
        <translation>Chronaxie nach Lapicque</translation>
    </message>
    <message>
        <source>Weiss fit</source>
        <translation>Anpassung nach Weiss</translation>
    </message>
    <message>
        <source>Lapicque fit</source>
        <translation>Anpassung nach Lapicque</translation>
    </message>
    <message>
        <source>Strength-duration</source>
        <translation>Reizzeit-Spannungs-Kurve</translation>
    </message>
    <message>
        <source>Pulse durations</source>
        <translation>Impulsdauern</translation>
    </message>
    <message>
        <source>Bisection</source>
        <translation>Intervallhalbierung</translation>
    </message>
    <message>
        <source>trial</source>
        <translation>Versuch</translation>
    </message>
    <message>
        <source>amplitude (nA)</source>
        <translation>Amplitude (nA)</translation>
    </message>
    <message>
        <source>fired</source>
        <translation>ausgelöst</translation>
    </message>
    <message>
        <source>did not fire</source>
        <translation>nicht ausgelöst</translation>
    </message>
    <message>
        <source>threshold</source>
        <translation>Schwelle</translation>
    </message>
    <message>
        <source>Response at threshold</source>
        <translation>Antwort an der Schwelle</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Schwelle</translation>
    </message>
    <message>
        <source>spikes per pulse</source>
        <translation>Aktionspotentiale je Impuls</translation>
    </message>
    <message>
        <source>Start of each train</source>
        <translation>Beginn jeder Serie</translation>
    </message>
    <message>
        <source>followed 1:1 up to</source>
        <translation>1:1 gefolgt bis</translation>
    </message>
    <message>
        <source>Following of trains</source>
        <translation>Folgen von Reizserien</translation>
    </message>
    <message>
        <source>rate (Hz)</source>
        <translation>Frequenz (Hz)</translation>
    </message>
    <message>
        <source>followed 1:1</source>
        <translation>1:1 gefolgt</translation>
    </message>
    <message>
        <source>Train following</source>
        <translation>Folgen von Reizserien</translation>
    </message>
    <message>
        <source>Trains of pulses of one amplitude and duration at rising rates: how many pulses fire an action potential, and the highest rate the nerve follows 1:1.</source>
        <translation>Reizserien einer Amplitude und Dauer bei steigender Frequenz: wie viele Impulse ein Aktionspotential auslösen, und die höchste Frequenz, der der Nerv 1:1 folgt.</translation>
    </message>
    <message>
        <source>Rates</source>
        <translation>Frequenzen</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Amplitude</translation>
    </message>
    <message>
        <source>Pulses per train</source>
        <translation>Impulse je Serie</translation>
    </message>
    <message>
        <source>&apos;steps&apos; takes three values: FROM TO STEP (mV), with STEP above 0 and TO not below FROM</source>
        <translation>&apos;steps&apos; nimmt drei Werte: VON BIS SCHRITT (mV), mit SCHRITT über 0 und BIS nicht unter VON</translation>
    </message>
    <message>
        <source>&apos;steps&apos; gives more than 501 potentials</source>
        <translation>&apos;steps&apos; ergibt mehr als 501 Potentiale</translation>
    </message>
    <message>
        <source>peak (early) current</source>
        <translation>maximaler (früher) Strom</translation>
    </message>
    <message>
        <source>steady (late) current</source>
        <translation>stationärer (später) Strom</translation>
    </message>
    <message>
        <source>peak sodium current</source>
        <translation>maximaler Natriumstrom</translation>
    </message>
    <message>
        <source>Current against step potential</source>
        <translation>Strom gegen Sprungpotential</translation>
    </message>
    <message>
        <source>step potential (mV)</source>
        <translation>Sprungpotential (mV)</translation>
    </message>
    <message>
        <source>current (nA, outward positive)</source>
        <translation>Strom (nA, auswärts positiv)</translation>
    </message>
    <message>
        <source>Total membrane current</source>
        <translation>Gesamter Membranstrom</translation>
    </message>
    <message>
        <source>Sodium current</source>
        <translation>Natriumstrom</translation>
    </message>
    <message>
        <source>Potassium current</source>
        <translation>Kaliumstrom</translation>
    </message>
    <message>
        <source>Leak current</source>
        <translation>Leckstrom</translation>
    </message>
    <message>
        <source>Voltage clamp: steps</source>
        <translation>Spannungsklemme: Sprünge</translation>
    </message>
    <message>
        <source>The membrane is held at a potential and stepped to each of a series of potentials; the membrane current and its parts (sodium, potassium, leak) are recorded. An ideal clamp: the capacitive transient is left out. The sodium current reverses at E_Na.</source>
        <translation>Die Membran wird auf einem Potential gehalten und auf jedes einer Reihe von Potentialen gesprungen; der Membranstrom und seine Anteile (Natrium, Kalium, Leck) werden aufgezeichnet. Eine ideale Klemme: Der kapazitive Strom entfällt. Der Natriumstrom kehrt sich bei E_Na um.</translation>
    </message>
    <message>
        <source>Holding potential</source>
        <translation>Haltepotential</translation>
    </message>
    <message>
        <source>Steps: from, to, by</source>
        <translation>Sprünge: von, bis, Schritt</translation>
    </message>
    <message>
        <source>Step duration</source>
        <translation>Sprungdauer</translation>
    </message>
    <message>
        <source>The Hill fit needs at least 3 concentrations above 0.</source>
        <translation>Die Hill-Anpassung braucht mindestens 3 Konzentrationen über 0.</translation>
    </message>
    <message>
        <source>There is no sodium current to block at this step, even without the drug.</source>
        <translation>Bei diesem Sprung gibt es auch ohne das Pharmakon keinen Natriumstrom, der blockiert werden könnte.</translation>
    </message>
    <message>
        <source>There is no potassium current to block at this step, even without the drug.</source>
        <translation>Bei diesem Sprung gibt es auch ohne das Pharmakon keinen Kaliumstrom, der blockiert werden könnte.</translation>
    </message>
    <message>
        <source>Concentration-response</source>
        <translation>Konzentrations-Wirkungs-Kurve</translation>
    </message>
    <message>
        <source>fraction of control current</source>
        <translation>Anteil des Kontrollstroms</translation>
    </message>
    <message>
        <source>half block</source>
        <translation>halber Block</translation>
    </message>
    <message>
        <source>Voltage clamp: concentration-response</source>
        <translation>Spannungsklemme: Konzentrations-Wirkungs-Kurve</translation>
    </message>
    <message>
        <source>Step potential</source>
        <translation>Sprungpotential</translation>
    </message>
    <message>
        <source>sodium reversal</source>
        <translation>Natrium-Umkehrpotential</translation>
    </message>
    <message>
        <source>largest inward current at</source>
        <translation>größter Einwärtsstrom bei</translation>
    </message>
    <message>
        <source>95 % confidence interval from</source>
        <translation>95-%-Konfidenzintervall von</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>time from the step (ms)</source>
        <translation>Zeit ab dem Sprung (ms)</translation>
    </message>
    <message>
        <source>The threshold at each pulse duration (as delivered, in whole steps of 0.02 ms). Rheobase is the threshold of the longest pulse, chronaxie the duration at twice rheobase; the Weiss and Lapicque curves are fitted to the points.</source>
        <translation>Die Schwelle bei jeder Impulsdauer (so, wie sie gegeben wird, in ganzen Schritten von 0,02 ms). Die Rheobase ist die Schwelle des längsten Impulses, die Chronaxie die Dauer bei doppelter Rheobase; die Kurven nach Weiss und Lapicque werden an die Punkte angepasst.</translation>
    </message>
    <message>
        <source>The lowest amplitude of one pulse that fires an action potential: amplitudes from 1 nA up in steps of 5 % to the first that fires, then bisection to 0.5 %.</source>
        <translation>Die kleinste Amplitude eines Impulses, die ein Aktionspotential auslöst: Amplituden ab 1 nA in Schritten von 5 % aufwärts bis zur ersten, die auslöst, dann Intervallhalbierung auf 0,5 % genau.</translation>
    </message>
    <message>
        <source>sodium IC50</source>
        <translation>IC50 am Natriumstrom</translation>
    </message>
    <message>
        <source>sodium Hill coefficient</source>
        <translation>Hill-Koeffizient (Natriumstrom)</translation>
    </message>
    <message>
        <source>Hill fit, sodium current</source>
        <translation>Hill-Anpassung, Natriumstrom</translation>
    </message>
    <message>
        <source>The sodium current is blocked completely at every concentration: try lower concentrations.</source>
        <translation>Der Natriumstrom ist bei jeder Konzentration vollständig blockiert: Versuchen Sie niedrigere Konzentrationen.</translation>
    </message>
    <message>
        <source>The Hill fit cannot determine the sodium current&apos;s IC50 and slope from these points: add concentrations around half block.</source>
        <translation>Die Hill-Anpassung kann IC50 und Steigung des Natriumstroms aus diesen Punkten nicht bestimmen: Fügen Sie Konzentrationen um den halben Block hinzu.</translation>
    </message>
    <message>
        <source>potassium IC50</source>
        <translation>IC50 am Kaliumstrom</translation>
    </message>
    <message>
        <source>potassium Hill coefficient</source>
        <translation>Hill-Koeffizient (Kaliumstrom)</translation>
    </message>
    <message>
        <source>steady potassium current</source>
        <translation>stationärer Kaliumstrom</translation>
    </message>
    <message>
        <source>Hill fit, potassium current</source>
        <translation>Hill-Anpassung, Kaliumstrom</translation>
    </message>
    <message>
        <source>The potassium current is blocked completely at every concentration: try lower concentrations.</source>
        <translation>Der Kaliumstrom ist bei jeder Konzentration vollständig blockiert: Versuchen Sie niedrigere Konzentrationen.</translation>
    </message>
    <message>
        <source>The Hill fit cannot determine the potassium current&apos;s IC50 and slope from these points: add concentrations around half block.</source>
        <translation>Die Hill-Anpassung kann IC50 und Steigung des Kaliumstroms aus diesen Punkten nicht bestimmen: Fügen Sie Konzentrationen um den halben Block hinzu.</translation>
    </message>
    <message>
        <source>exact fit: no scatter for a confidence interval</source>
        <translation>exakte Anpassung: keine Streuung für ein Konfidenzintervall</translation>
    </message>
    <message>
        <source>Two clamp steps with the drug&apos;s bath settled at each concentration: the peak sodium current of one and the steady potassium current of the other, each as a fraction of the current without the drug (the channel&apos;s own current, as leak subtraction gives it). For each current that falls a Hill fit gives the IC50 with its 95 % confidence interval.</source>
        <translation>Zwei Klemmsprünge, während das Bad des Pharmakons auf jede Konzentration eingeschwungen ist: der maximale Natriumstrom des einen und der stationäre Kaliumstrom des anderen, jeweils als Anteil des Stroms ohne das Pharmakon (der Strom des Kanals allein, wie ihn das Abziehen des Leckstroms ergibt). Für jeden Strom, der abnimmt, ergibt eine Hill-Anpassung die IC50 mit ihrem 95-%-Konfidenzintervall.</translation>
    </message>
    <message>
        <source>Sodium step potential</source>
        <translation>Testpotential Natrium</translation>
    </message>
    <message>
        <source>Potassium step potential</source>
        <translation>Testpotential Kalium</translation>
    </message>
    <message>
        <source>Each step must end before the next one begins: shorten the steps or lower the rates.</source>
        <translation>Jeder Sprung muss enden, bevor der nächste beginnt: Verkürzen Sie die Sprünge oder senken Sie die Frequenzen.</translation>
    </message>
    <message>
        <source>Sodium current in trains of steps</source>
        <translation>Natriumstrom in Sprungfolgen</translation>
    </message>
    <message>
        <source>step in the train</source>
        <translation>Sprung der Folge</translation>
    </message>
    <message>
        <source>peak sodium current, relative to the first</source>
        <translation>maximaler Natriumstrom, relativ zum ersten</translation>
    </message>
    <message>
        <source>Sodium current, first step</source>
        <translation>Natriumstrom, erster Sprung</translation>
    </message>
    <message>
        <source>Sodium current, last step</source>
        <translation>Natriumstrom, letzter Sprung</translation>
    </message>
    <message>
        <source>phasic block at %1 Hz</source>
        <translation>phasischer Block bei %1 Hz</translation>
    </message>
    <message>
        <source>There is no sodium current at this step, even on the first step of a train.</source>
        <translation>Bei diesem Sprung gibt es keinen Natriumstrom, schon beim ersten Sprung einer Folge nicht.</translation>
    </message>
    <message>
        <source>first step</source>
        <translation>erster Sprung</translation>
    </message>
    <message>
        <source>Voltage clamp: trains of steps</source>
        <translation>Spannungsklemme: Sprungfolgen</translation>
    </message>
    <message>
        <source>Trains of clamp steps at each rate with the drug&apos;s bath settled at one concentration: the peak sodium current of every step relative to the train&apos;s first. A use-dependent blocker blocks more with every step, the more the faster the steps come; the phasic block is 1 - last / first.</source>
        <translation>Folgen von Klemmsprüngen bei jeder Frequenz, während das Bad des Pharmakons auf eine Konzentration eingeschwungen ist: der maximale Natriumstrom jedes Sprungs relativ zum ersten der Folge. Ein gebrauchsabhängiger Blocker blockiert mit jedem Sprung mehr, und umso mehr, je schneller die Sprünge aufeinander folgen; der phasische Block ist 1 − letzter / erster.</translation>
    </message>
    <message>
        <source>Concentration</source>
        <translation>Konzentration</translation>
    </message>
    <message>
        <source>Steps per train</source>
        <translation>Sprünge je Folge</translation>
    </message>
    <message>
        <source>no spike at %1 nA</source>
        <translation>kein Aktionspotential bei %1 nA</translation>
    </message>
    <message>
        <source>The threshold and the spike&apos;s peak with the drug&apos;s bath settled at each concentration, against the threshold without the drug; the lowest concentration at which %1 nA no longer fires.</source>
        <translation>Die Schwelle und der Gipfel des Aktionspotentials, während das Bad des Pharmakons auf jede Konzentration eingeschwungen ist, verglichen mit der Schwelle ohne das Pharmakon; die kleinste Konzentration, bei der %1 nA nicht mehr auslösen.</translation>
    </message>
    <message>
        <source>A conditioning pulse at twice threshold, then the threshold of a test pulse at each interval (start to start). Absolute: the longest interval at which no test pulse up to %1 nA fires; relative: the shortest from which the test threshold stays within 5 % of a single pulse&apos;s.</source>
        <translation>Ein konditionierender Impuls mit doppelter Schwellenstärke, dann die Schwelle eines Testimpulses bei jedem Intervall (Beginn zu Beginn). Absolut: das längste Intervall, bei dem kein Testimpuls bis %1 nA auslöst; relativ: das kürzeste, ab dem die Testschwelle innerhalb von 5 % der Schwelle eines Einzelimpulses bleibt.</translation>
    </message>
</context>
</TS>
