/*
 * Turns English user texts into Spanish when Spanish is the current language. The pairs may be
 * written in whatever order suits, because the compiler sorts an index of row numbers by key and
 * stores it as a constant. Two more checks run on the same data during the build and quote the
 * text of the row that stopped them. At run time a translation looks at the current language,
 * halves its way through the index and takes the Spanish text of the row found; a text with no row
 * comes back as it went in. The language number is the only thing here that changes while the
 * program runs.
 */
#include "services/lang.h"

#include <string.h>

#include <algorithm>
#include <iterator>

// Starts as English, so texts asked for before lang_set runs come back unchanged. tr compares this
// with LANG_ES alone, so every other value acts as English.
int lang = LANG_EN;

// A row per line, found by its English text: a new row may stand anywhere.
// The game's own names (its vehicles, forms, weapons and sounds) come with
// the game's content, not with this table.
constexpr tr_pair TABLE[] = {
    {"PAUSE", "PAUSA"},
    {"SETTINGS", "AJUSTES"},
    {"VIDEO", "VÍDEO"},
    {"AUDIO", "AUDIO"},
    {"GAME", "JUEGO"},
    {"CONTROLS", "CONTROLES"},
    {"SYSTEM", "SISTEMA"},
    {"EXTRAS", "EXTRAS"},
    {"SAVES", "PARTIDAS"},
    {"GAME MODES", "MODOS DE JUEGO"},
    {"MISSION MODE", "MODO MISIÓN"},
    {"GAME OVER", "FIN DE LA PARTIDA"},
    {"CHEATS", "TRUCOS"},
    {"DEBUG", "DEPURACIÓN"},
    {"Play", "Jugar"},
    {"Continue", "Continuar"},
    {"Save game", "Guardar partida"},
    {"Load game", "Cargar partida"},
    {"Settings", "Ajustes"},
    {"Music and sounds", "Música y sonidos"},
    {"Extras", "Extras"},
    {"Back to start screen", "Volver a la pantalla de inicio"},
    {"Quit", "Salir"},
    {"Game modes", "Modos de juego"},
    {"Saves", "Partidas"},
    {"Arcade", "Arcade"},
    {"Mission", "Misión"},
    {"Boss Rush", "Boss Rush"},
    {"Arcade mode", "Modo arcade"},
    {"Mission mode", "Modo misión"},
    {"Continues", "Continuaciones"},
    {"Start", "Empezar"},
    {"Score", "Puntos"},
    {"Time", "Tiempo"},
    {"Continues used", "Continuaciones usadas"},
    {"Integer scale", "Escala entera"},
    {"Window size", "Tamaño de ventana"},
    {"Pause when inactive", "Pausa si está inactiva"},
    {"Fast boot", "Arranque rápido"},
    {"Boss health bar", "Barra de vida del jefe"},
    {"The life of the bosses, from their first hit (drawn over the game, the game is not changed)",
     "La vida de los jefes, desde su primer golpe (dibujada sobre el juego, el juego no cambia)"},
    {"BOSS", "JEFE"},
    {"Infinite", "Infinitas"},
    {"Game", "Juego"},
    {"Controls", "Controles"},
    {"Language", "Idioma"},
    {"Fullscreen", "Pantalla completa"},
    {"V-sync", "Sincronía vertical"},
    {"Aspect", "Aspecto"},
    {"Filter", "Filtro"},
    {"Scanlines", "Líneas de barrido"},
    {"Volume", "Volumen"},
    {"Rumble", "Vibración"},
    {"Slowdown", "Ralentización"},
    {"Blood", "Sangre"},
    {"Autofire P1", "Autodisparo J1"},
    {"Autofire P2", "Autodisparo J2"},
    {"Autofire speed", "Velocidad de autodisparo"},
    {"Start screen", "Pantalla de inicio"},
    {"Player 1", "Jugador 1"},
    {"Player 2", "Jugador 2"},
    {"Debug panel (F3)", "Panel de depuración (F3)"},
    {"Cheats", "Trucos"},
    {"Debug", "Depuración"},
    {"Player", "Jugador"},
    {"Weapon", "Arma"},
    {"Give 99 bombs", "Dar 99 bombas"},
    {"Set lives", "Fijar vidas"},
    {"Soldier", "Soldado"},
    {"Start mission", "Misión inicial"},
    {"Mission %d", "Misión %d"},
    {"Form", "Forma"},
    {"Vehicle", "Vehículo"},
    {"Invincible", "Invencible"},
    {"Infinite bombs", "Bombas infinitas"},
    {"Infinite ammo", "Munición infinita"},
    {"D kills all enemies", "D mata a todos los enemigos"},
    {"Developer mode", "Modo desarrollador"},
    {"Open developer menu (F4)", "Abrir menú de desarrollador (F4)"},
    {"Collision boxes", "Cajas de colisión"},
    {"Game info", "Información del juego"},
    {"Ground lines", "Líneas del suelo"},
    {"CPU load meter", "Medidor de carga de la CPU"},
    {"PA point", "Punto PA"},
    {"Pause anywhere", "Pausa en cualquier lugar"},
    {"Service menu", "Menú de servicio"},
    {"Reset the machine", "Reiniciar la máquina"},
    {"Home", "Inicio"},
    {"RECORDS", "RÉCORDS"},
    {"BOSS RUSH", "BOSS RUSH"},
    {"Boss Rush: good luck!", "Boss Rush: ¡buena suerte!"},
    {"Boss Rush unlocked!", "¡Boss Rush desbloqueado!"},
    {"Complete the game in Arcade or Mission mode first",
     "Completa antes el juego en modo arcade o misión"},
    {"Complete the game in Arcade or Mission mode to unlock it.",
     "Completa el juego en modo arcade o misión para desbloquearlo."},
    {"Not recorded: slowdown off", "Sin récord: ralentización desactivada"},
    {"Next boss: %d/%d", "Siguiente jefe: %d/%d"},
    {"Cleared!", "¡Superado!"},
    {"Bosses", "Jefes"},
    {"Bosses defeated", "Jefes derrotados"},
    {"Boss Rush: best time", "Boss Rush: mejor tiempo"},
    {"Boss Rush: most bosses", "Boss Rush: más jefes"},
    {"In one game: two in Mission 2, two in Mission 5",
     "En una partida: dos en la misión 2, dos en la misión 5"},
    {"Every boss in a row in one game, with one credit.",
     "Todos los jefes seguidos en una partida, con un crédito."},
    {"Records", "Récords"},
    {"Record", "Récord"},
    {"Best score", "Mejor puntuación"},
    {"Best time", "Mejor tiempo"},
    {"Arcade: best score", "Arcade: mejor puntuación"},
    {"Arcade: furthest mission", "Arcade: misión más lejana"},
    {"New record!", "¡Nuevo récord!"},
    {"New record: mission %d in %s", "Nuevo récord: misión %d en %s"},
    {"Record not saved: the slowdown is off (Settings > Game)",
     "Récord no guardado: la ralentización está desactivada (Ajustes > Juego)"},
    {"Record not saved: cheats, debug options or a loaded game",
     "Récord no guardado: trucos, opciones de depuración o partida cargada"},
    {"The slowdown is off (Settings > Game): mission and Boss Rush records are not saved until it "
     "is back to the original",
     "Ralentización desactivada (Ajustes > Juego): los récords de misión y de Boss Rush no se "
     "guardan hasta volver a la original"},
    {"Best times and scores of each mission and of Arcade mode",
     "Mejores tiempos y puntuaciones de cada misión y del modo arcade"},
    {"Only clean games count: no cheats, debug options, slowdown off or loaded games",
     "Solo cuentan partidas limpias: sin trucos, opciones de depuración, ralentización desactivada "
     "ni partidas cargadas"},
    {"Modes", "Modos"},
    {"Unlocked", "Desbloqueado"},
    {"Coming soon", "Próximamente"},
    {"Locked", "Bloqueado"},
    {"Completed", "Completado"},
    {"Available", "Disponible"},
    {"Selected", "Elegido"},
    {"MISSION", "MISIÓN"},
    {"SCORE", "PUNTOS"},
    {"DATE", "FECHA"},
    {"TIME", "TIEMPO"},
    {"Game in progress", "Partida en curso"},
    {"Autosaved", "Guardado automático"},
    {"MISSION %d · PLAYER 1", "MISIÓN %d · JUGADOR 1"},
    {"Complete the previous mission to unlock it.", "Completa la misión anterior para desbloquearla."},
    {"When you finish it, the game goes on with the next mission.",
     "Al terminarla, el juego sigue con la misión siguiente."},
    {"Select", "Elegir"},
    {"Change", "Cambiar"},
    {"Curvature", "Curvatura"},
    {"The tube's curved glass: the edges bow out a little (more on the TV style)",
     "El cristal curvo del tubo: los bordes se abomban un poco (más en el estilo TV)"},
    {"Gamepad hides the cursor", "El mando oculta el cursor"},
    {"Using the gamepad hides the mouse cursor, and the mouse stops moving the selection, until you "
     "move the mouse or press a key",
     "Usar el mando oculta el cursor y el ratón deja de mover la selección, hasta que muevas el "
     "ratón o pulses una tecla"},
    {"Profile", "Perfil"},
    {"Four gamepad setups, each with its buttons and type. The one you choose with a gamepad "
     "connected loads by itself when that gamepad connects again",
     "Cuatro configuraciones de mando, con sus botones y tipo. La que elijas con un mando conectado "
     "se carga sola cuando ese mando vuelva"},
    {"The default buttons of this player's profile and of the shortcuts",
     "Los botones por defecto del perfil de este jugador y de los atajos"},
    {"Gamepad type", "Tipo de mando"},
    {"Automatic", "Automático"},
    {"Xbox / XInput", "Xbox / XInput"},
    {"PlayStation", "PlayStation"},
    {"Nintendo", "Nintendo"},
    {"Arcade stick", "Stick arcade"},
    {"The buttons' names and the picture: as detected, or as your gamepad prints them. Arcade "
     "stick: a lever and eight buttons (XInput sticks such as Mayflash's)",
     "Nombres y dibujo de los botones: como se detecten o como los lleva tu mando. Stick arcade: "
     "palanca y ocho botones (sticks XInput como los de Mayflash)"},
    {"Gamepad", "Mando"},
    {"None", "Ninguno"},
    {"Which of the connected gamepads this player uses; remembered for next time",
     "Cuál de los mandos conectados usa este jugador; se recuerda para la próxima vez"},
    {"Press again to restore the defaults", "Pulsa otra vez para restaurar los valores por defecto"},
    {"Left stick up", "Stick izquierdo arriba"},
    {"Left stick down", "Stick izquierdo abajo"},
    {"Left stick left", "Stick izquierdo a la izquierda"},
    {"Left stick right", "Stick izquierdo a la derecha"},
    {"Right stick up", "Stick derecho arriba"},
    {"Right stick down", "Stick derecho abajo"},
    {"Right stick left", "Stick derecho a la izquierda"},
    {"Right stick right", "Stick derecho a la derecha"},
    {"CRT effect", "Efecto CRT"},
    {"TV", "TV"},
    {"Soft", "Suave"},
    {"Like a tube screen. Arcade: an arcade monitor (RGB stripes). TV: a home TV (slot mask). "
     "Soft: scanlines and a little glow only",
     "Como una pantalla de tubo. Arcade: monitor de recreativa (franjas RGB). TV: tele doméstica "
     "(máscara de ranuras). Suave: solo líneas y algo de brillo"},
    {"Run-ahead", "Run-ahead"},
    {"%d frame", "%d cuadro"},
    {"%d frames", "%d cuadros"},
    {"Less input lag: the game's reaction is shown sooner by emulating ahead (the game is not "
     "changed). 1 frame is enough for Korvan 3; 2 may make the image jump",
     "Menos retardo: la reacción se ve antes emulando por delante (el juego no cambia). 1 cuadro "
     "basta para Korvan 3; 2 pueden hacer saltar la imagen"},
    {"Player %d", "Jugador %d"},
    {"Shortcut", "Atajo"},
    {"Other player", "Otro jugador"},
    {"No gamepad connected", "Ningún mando conectado"},
    {"KEYBOARD", "TECLADO"},
    {"GAMEPAD", "MANDO"},
    {"Game controls", "Controles del juego"},
    {"Shortcuts", "Atajos"},
    {"Restore defaults", "Restaurar valores por defecto"},
    {"Menu", "Menú"},
    {"Pause", "Pausa"},
    {"Quick save", "Guardado rápido"},
    {"Quick load", "Carga rápida"},
    {"Previous slot", "Ranura anterior"},
    {"Next slot", "Ranura siguiente"},
    {"Screenshot", "Captura"},
    {"Debug panel", "Panel de depuración"},
    {"Service button", "Botón de servicio"},
    {"Developer menu", "Menú de desarrollador"},
    {"Press a key…", "Pulsa una tecla…"},
    {"Press a button…", "Pulsa un botón…"},
    {"Unchanged", "Sin cambios"},
    {"Swapped with %s", "Intercambiado con %s"},
    {"%s (player %d)", "%s (jugador %d)"},
    {"The menu needs a key", "El menú necesita una tecla"},
    {"Default controls restored", "Controles por defecto restaurados"},
    {"Clear", "Borrar"},
    {"Cancel", "Cancelar"},
    {"Cross", "Cruz"},
    {"Circle", "Círculo"},
    {"Triangle", "Triángulo"},
    {"D-pad up", "Cruceta arriba"},
    {"D-pad down", "Cruceta abajo"},
    {"D-pad left", "Cruceta izquierda"},
    {"D-pad right", "Cruceta derecha"},
    {"The game controls of player 1 or 2; the shortcuts are shared by both",
     "Los controles del juego del jugador 1 o 2; los atajos son comunes a ambos"},
    {"The default buttons of this tab, for both players",
     "Los botones por defecto de esta pestaña, para ambos jugadores"},
    {"The default keys of this tab, for both players",
     "Las teclas por defecto de esta pestaña, para ambos jugadores"},
    {"A: press the new button (wait 6 s to cancel). Y: clear. The triggers count as buttons",
     "A: pulsa el botón nuevo (espera 6 s para cancelar). Y: borrar. Los gatillos cuentan como botones"},
    {"Enter: press the new key (Esc cancels). Del: clear",
     "Intro: pulsa la tecla nueva (Esc cancela). Supr: borrar"},
    {"Tab", "Pestaña"},
    {"Back", "Atrás"},
    {"Back to the game", "Volver al juego"},
    {"Slot %d", "Ranura %d"},
    {"Yes", "Sí"},
    {"No", "No"},
    {"Off", "No"},
    {"Off (x%d)", "No (x%d)"},
    {"Red", "Roja"},
    {"Original", "Original"},
    {"Square", "Cuadrado"},
    {"4:3", "4:3"},
    {"Sharp", "Nítido"},
    {"Smooth", "Suave"},
    {"Pixel", "Píxel"},
    {"Own button", "Botón propio"},
    {"On fire", "Al disparar"},
    {"Language / Idioma", "Idioma / Language"},
    {"A new game from the beginning", "Una partida nueva desde el principio"},
    {"Arcade, Mission mode and more", "Arcade, modo misión y más"},
    {"Load a saved game; </> choose the slot", "Carga una partida guardada; </> eligen la ranura"},
    {"Save or load the game in one of nine slots", "Guarda o carga la partida en una de nueve ranuras"},
    {"Saves the game in this slot; </> choose the slot", "Guarda la partida en esta ranura; </> eligen la ranura"},
    {"Video, audio, game, controls and system", "Vídeo, audio, juego, controles y sistema"},
    {"Music and sounds, cheats, debug, service menu", "Música y sonidos, trucos, depuración, menú de servicio"},
    {"Ends this game and goes back to the start screen", "Termina esta partida y vuelve a la pantalla de inicio"},
    {"Closes the game", "Cierra el juego"},
    {"Original: slows down with many sprites, like the arcade",
     "Original: se ralentiza con muchos sprites, como la recreativa"},
    {"4:3 like the original monitor, or square pixels", "4:3 como el monitor original, o píxeles cuadrados"},
    {"No tearing; at 60 Hz the game runs 1.4% faster", "Sin cortes de imagen; a 60 Hz el juego va un 1,4% más rápido"},
    {"Original: as set in the service menu (BLOOD, off in the US)",
     "Original: como esté en el menú de servicio (BLOOD, desactivada en EE. UU.)"},
    {"Sharp: even pixels without blurry edges. Smooth: a softer image. Pixel: no filter",
     "Nítido: píxeles regulares sin bordes borrosos. Suave: una imagen más suave. Píxel: sin filtro"},
    {"Dark lines between the rows, like a CRT monitor", "Líneas oscuras entre las filas, como un monitor CRT"},
    {"Also with F11 or Alt+Enter", "También con F11 o Alt+Intro"},
    {"Music and effects", "Música y efectos"},
    {"Gamepad vibration with explosions and hits", "Vibración del mando con explosiones y golpes"},
    {"Own button: B / G on the keyboard, RB on the gamepad", "Botón propio: B / G en el teclado, RB en el mando"},
    {"Shots per second of the autofire", "Disparos por segundo del autodisparo"},
    {"Choose the key and the gamepad button of each action", "Elige la tecla y el botón del mando de cada acción"},
    {"BIOS menu: difficulty, lives, time (also with F2)", "Menú de la BIOS: dificultad, vidas, tiempo (también con F2)"},
    {"Listen to the music, voices and effects of the game", "Escucha la música, las voces y los efectos del juego"},
    {"68000 load, slowdown, sprites, palette, RAM", "Carga del 68000, ralentización, sprites, paleta, RAM"},
    {"Weapons, bombs, lives, invincibility", "Armas, bombas, vidas, invencibilidad"},
    {"The developers' own debug switches and hidden menu",
     "Los interruptores de depuración y el menú oculto de los desarrolladores"},
    {"Like switching the machine off and on", "Como apagar y encender la máquina"},
    {"</>: choose, Enter/A: give it (during a mission)", "</>: elegir, Intro/A: dárselo (durante una misión)"},
    {"</>: choose, Enter/A: its item appears in front of you", "</>: elegir, Intro/A: su objeto aparece delante de ti"},
    {"</>: choose, Enter/A: it appears in front of you", "</>: elegir, Intro/A: aparece delante de ti"},
    {"Takes effect when the player respawns", "Se aplica cuando el jugador reaparece"},
    {"New games start at this mission", "Las partidas nuevas empiezan en esta misión"},
    {"Press D in game: every enemy on screen dies", "Pulsa D en el juego: muere todo enemigo en pantalla"},
    {"The game believes it runs on Dravik's development hardware",
     "El juego cree que funciona en el hardware de desarrollo de Dravik"},
    {"Stage select, test stages, sound test, debug dips",
     "Selección de fase, fases de prueba, prueba de sonido, dips de depuración"},
    {"Marks a reference point used by the developers", "Marca un punto de referencia que usaban los desarrolladores"},
    {"The screen darkens while the 68000 is busy", "La pantalla se oscurece mientras el 68000 está ocupado"},
    {"Show this menu when the game opens", "Muestra este menú al abrir el juego"},
    {"Back to the game you left when you quit", "Vuelve a la partida que dejaste al salir"},
    {"The whole game like the original machine. No saving or cheats.",
     "El juego entero como en la máquina original. Sin guardar ni trucos."},
    {"Start at any mission you have already reached.", "Empieza en cualquier misión a la que ya hayas llegado."},
    {"Every boss in a row, with your score and your weapon.", "Todos los jefes seguidos, con tu puntuación y tu arma."},
    {"Sharpest pixels at any resolution (4K, 8K): black borders may appear",
     "Píxeles más nítidos a cualquier resolución (4K, 8K): pueden aparecer bordes negros"},
    {"Up to the largest that fits your monitor", "Hasta el mayor que quepa en tu monitor"},
    {"The game pauses when you switch to another window", "El juego se pausa al cambiar a otra ventana"},
    {"Skip the green boot screen: the boot runs unseen in an instant",
     "Salta la pantalla verde de arranque: el arranque pasa sin verse en un instante"},
    {"Back to the start screen", "Volver a la pantalla de inicio"},
    {"Up", "Arriba"},
    {"Down", "Abajo"},
    {"Left", "Izquierda"},
    {"Right", "Derecha"},
    {"A (fire)", "A (disparo)"},
    {"B (jump)", "B (salto)"},
    {"C (grenade)", "C (granada)"},
    {"D", "D"},
    {"Coin", "Moneda"},
    {"Autofire", "Autodisparo"},
    {"MUSIC AND SOUNDS", "MÚSICA Y SONIDOS"},
    {"Music", "Música"},
    {"Effects", "Efectos"},
    {"Voices", "Voces"},
    {"Recent", "Recientes"},
    {"Nothing has played in the game yet", "Aún no ha sonado nada en el juego"},
    {"Empty", "Vacío"},
    {"RUMBLE", "VIBRACIÓN"},
    {"off", "no"},
    {"light", "suave"},
    {"medium", "media"},
    {"strong", "fuerte"},
    {"loop", "bucle"},
    {"Playing: %s  %02d:%02d", "Sonando: %s  %02d:%02d"},
    {"Type the name   Enter save   Esc cancel", "Escribe el nombre   Intro guardar   Esc cancelar"},
    {"Enter/A listen   Del/Y stop   F2 rename", "Intro/A escuchar   Supr/Y parar   F2 renombrar"},
    {"V/X rumble   </> LB/RB tab   Esc/B back", "V/X vibración   </> LB/RB pestaña   Esc/B atrás"},
    {"Track", "Pista"},
    {"Effect", "Efecto"},
    {"Voice", "Voz"},
    {"State saved to slot %d", "Partida guardada en la ranura %d"},
    {"Could not save slot %d", "No se pudo guardar la ranura %d"},
    {"Slot %d is empty", "La ranura %d está vacía"},
    {"State loaded from slot %d", "Partida cargada de la ranura %d"},
    {"Slot %d is from another port version", "La ranura %d es de otra versión del port"},
    {"Gamepad %d: %s", "Mando %d: %s"},
    {"Gamepad %d disconnected", "Mando %d desconectado"},
    {"Machine reset", "Máquina reiniciada"},
    {"Paused", "En pausa"},
    {"Resume", "Reanudar"},
    {"Screenshot saved", "Captura guardada"},
    {"Could not save the screenshot", "No se pudo guardar la captura"},
    {"Not in Arcade mode", "No en modo arcade"},
    {"Arcade mode: good luck!", "Modo arcade: ¡buena suerte!"},
    {"No continues left", "No quedan continuaciones"},
    {"Mission %d unlocked", "Misión %d desbloqueada"},
    {"Complete mission %d first", "Completa antes la misión %d"},
    {"Fast forward", "Avance rápido"},
    {"Paused (window not active)", "En pausa (ventana inactiva)"},
    {"Could not continue the last game", "No se pudo continuar la última partida"},
    {"Only during a mission", "Solo durante una misión"},
    {"Turn on developer mode first (Extras > Debug)", "Activa antes el modo desarrollador (Extras > Depuración)"},
    {"Unrecognized game version: cheats and debug are off",
     "Versión del juego no reconocida: trucos y depuración desactivados"},
    {"%s: menu   %s/%s: save/load game", "%s: menú   %s/%s: guardar/cargar partida"},
    // The game finder draws with an ASCII font: no accents from here on.
    {"Your copy of the game was not found.", "No se encontro tu copia del juego."},
    {"Drop its folder or zip on this window,", "Suelta su carpeta o zip en esta ventana,"},
    {"or press ENTER to choose a folder.", "o pulsa ENTER para elegir una carpeta."},
    {"It works with the GOG or Steam release", "Funciona con la edicion de GOG o Steam"},
    {"(the install folder) or a MAME set", "(la carpeta de instalacion) o un set de MAME"},
    {"(the game's zip + vantor.zip, or files).", "(el zip del juego + vantor.zip, o archivos)."},
    {"It works with the MAME set", "Funciona con el set de MAME"},
    {"(the game's zip + vantor.zip,", "(el zip del juego + vantor.zip,"},
    {"or their files).", "o sus archivos)."},
    {"Or copy it to the \"game\" folder", "O copialo en la carpeta \"game\""},
    {"next to the executable.", "junto al ejecutable."},
    {"ESC: quit", "ESC: salir"},
    {"Loading...", "Cargando..."},
    {"No folder dialog is available here.\nDrop the folder or zip on this window.",
     "No hay dialogo de carpetas aqui.\nSuelta la carpeta o el zip en esta\nventana."},
    // Saves that failed (the notice's font again).
    {"Could not save the mission progress", "No se pudo guardar el progreso de las misiones"},
    {"Could not save the records", "No se pudieron guardar los récords"},
    {"Could not save the sound names", "No se pudieron guardar los nombres de los sonidos"},
    {"Could not save the backup RAM", "No se pudo guardar la RAM de respaldo"},
    {"Could not save the settings", "No se pudieron guardar los ajustes"},
    // The start-up lines.
    {"QM_LOAD_STATE: %s cannot be read (%s)", "QM_LOAD_STATE: no se puede leer %s (%s)"},
    {"a folder", "una carpeta"},
    {"not a regular file", "no es un archivo normal"},
    {"not available (no preferences folder)", "no disponible (no hay carpeta de preferencias)"},
    {"not available (its path is too long)", "no disponible (su ruta es demasiado larga)"},
    // A player's file this run will not keep.
    {"%s cannot be read: it is left as it is and nothing is saved to it",
     "%s no se puede leer: se deja como está y no se guarda nada en él"},
    {"%s cannot be written: nothing is saved to it", "%s no se puede escribir: no se guarda nada en él"},
    // A second copy on one folder.
    {"The game is already open: this copy saves nothing", "El juego ya está abierto: esta copia no guarda nada"},
    // No lock on the folder, so no saves either.
    {"The lock file is a link: this copy saves nothing", "El archivo de bloqueo es un enlace: esta copia no guarda nada"},
    {"The lock file is a pipe: this copy saves nothing", "El archivo de bloqueo es una tubería: esta copia no guarda nada"},
    {"The lock file is a folder: this copy saves nothing",
     "El archivo de bloqueo es una carpeta: esta copia no guarda nada"},
    {"The lock file is a device: this copy saves nothing",
     "El archivo de bloqueo es un dispositivo: esta copia no guarda nada"},
    {"The lock file is a socket: this copy saves nothing", "El archivo de bloqueo es un socket: esta copia no guarda nada"},
    {"The preferences folder cannot be written: this copy saves nothing",
     "No se puede escribir en la carpeta de preferencias: esta copia no guarda nada"},
    {"The lock file cannot be opened: this copy saves nothing",
     "No se puede abrir el archivo de bloqueo: esta copia no guarda nada"},
    {"The preferences folder cannot be locked: this copy saves nothing",
     "No se puede bloquear la carpeta de preferencias: esta copia no guarda nada"},
};

// lang.h declares TABLE without a size, so code that sees only that header cannot apply std::size
// to it and needs this count. A const at file level is normally private to its file; the extern
// declarations in lang.h, seen first, give this and TABLE outside linkage. Valid rows run from 0
// to TR_ROWS - 1.
const int TR_ROWS = (int)std::size(TABLE);

// The order of strcmp, bytes taken unsigned; a missing text sorts first.
static constexpr int key_compare(const char* a, const char* b)
{
    // Answered before the loop, because reading through a null pointer would end the compile-time
    // sort with an error that names no row. Null against "Quit" gives 0 - 1 = -1, the reverse
    // gives 1 and two nulls give 0, so the order stays consistent for std::sort.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    while (*a && *a == *b) a++, b++;
    // The loop stops at the first difference or at the end of a, so a key sorts before a longer
    // one that begins with it: "Off" against "Off (x%d)" gives 0 - 32 = -32. The casts matter for
    // UTF-8 bytes such as those of the … in "Press a key…": its first byte is 0xE2, which is 226
    // unsigned but negative where char is signed, and that order would disagree with the strcmp
    // that tr_row searches with.
    return (unsigned char)*a - (unsigned char)*b;
}

// The rows in the order of their keys, sorted when the program is built, so
// that tr finds a row by halving: the frame's texts are looked up anew
// every time a page is drawn.
struct tr_order {
    // The index is a place in key order, the value a row of TABLE: row[0] is the row with the
    // lowest key. The struct is needed because a function cannot return a bare array.
    uint16_t row[std::size(TABLE)];
};
// The largest row number is the size minus one, so the limit holds with one to spare. Past it, the
// cast to 16 bits in rows_by_key would wrap and the index would point at the wrong rows.
static_assert(std::size(TABLE) <= 0xFFFF, "a row number fits the order's entries");
// consteval allows calls in the compiler only, so the program does no sorting at start-up. Row
// numbers are moved while the pairs stay where they were written: for three rows PAUSE, GAME and
// AUDIO the result is 2, 1, 0.
static consteval tr_order rows_by_key(void)
{
    tr_order o{};
    // Sorting only rearranges what is there, so each row number has to be in the array exactly
    // once beforehand.
    for (size_t i = 0; i < std::size(TABLE); i++) o.row[i] = (uint16_t)i;
    // std::sort can run at compile time from C++20 on. It promises no order among equal keys but
    // leaves them side by side, and key_held_twice relies on that. The test is < 0 and not <= 0
    // because std::sort requires that no element sorts before its equal.
    std::sort(std::begin(o.row), std::end(o.row),
              [](uint16_t a, uint16_t b) { return key_compare(TABLE[a].en, TABLE[b].en) < 0; });
    return o;
}
// Being a constant, the index is ready before any code runs, so tr_row needs no set-up call and
// works even from the initializer of a global in another file.
static constexpr tr_order ORDER = rows_by_key();

// A row's text as a template argument, so that a failed check below names
// the row it stopped at; "" when every row passed.
struct tr_key {
    // A template argument cannot be a pointer to a string literal, so the characters themselves
    // are carried. A struct with public members of plain types may be a template argument since
    // C++20, and the fixed size gives texts of all lengths one type.
    char text[200];
};
// Wraps a text so that the checks can pass it on. A null pointer gives the same result as an empty
// text, and the asserts below take that as passed, so a caller that wants to report a row has to
// hand over a text with at least one character.
static consteval tr_key key_text(const char* s)
{
    // The zero fill is needed: the loop below copies no terminator, and a value computed at
    // compile time may not hold unset bytes.
    tr_key k{};
    // i stops at 198, so at most 199 bytes are copied and the last one stays zero. A text of 250
    // bytes loses its final 51, perhaps in the middle of an accented letter; that shortens the
    // error message and leaves the table alone. s is tested before s[i] reads through it.
    for (size_t i = 0; s && s[i] && i + 1 < sizeof k.text; i++) k.text[i] = s[i];
    return k;
}
// The first row without both texts, by the text it has.
static consteval tr_key row_missing_a_text(void)
{
    // A row written with one text, such as {"Quit"}, leaves es null, and "Quit" is returned to
    // point at it. When the key is the part that is null or empty, the Spanish text points at the
    // row instead, and the words in brackets serve when that is null too. The walk follows the
    // written order, so the topmost such row is the one reported.
    for (const tr_pair& r : TABLE)
        if (!r.en || !r.es || !r.en[0]) return key_text(r.en && r.en[0] ? r.en : r.es ? r.es : "(an empty row)");
    return key_text("");
}
// The first key that two rows hold.
static consteval tr_key key_held_twice(void)
{
    // Starts at 1 because each key is compared with the one before it in ORDER. Sorting has put
    // equal keys next to each other, so one pass over neighbours replaces comparing every pair of
    // rows. Keys are equal only byte for byte: "PAUSE" and "Pause" are two keys. Spanish texts are
    // not compared and may repeat, as "Suave" does for "Soft" and "Smooth".
    for (size_t i = 1; i < std::size(TABLE); i++)
        if (key_compare(TABLE[ORDER.row[i - 1]].en, TABLE[ORDER.row[i]].en) == 0)
            return key_text(TABLE[ORDER.row[i]].en);
    return key_text("");
}
// The row's text is a template parameter because compilers name the template and its arguments
// when an assert inside it fails, and that puts the text beside the message. An assert placed
// directly on the table would show fixed words only. Instantiating the function is what performs
// the check.
template <tr_key Row>
consteval bool tr_row_whole(void)
{
    // The condition depends on Row, so it is judged when the template is instantiated, not when it
    // is first read. With {"Quit"} in the table, Row.text begins with 'Q', which is not 0, and the
    // build stops here.
    static_assert(Row.text[0] == 0, "a row of the translation table lacks its English or its Spanish text (Row)");
    // Gives the static_assert that calls this function a true condition; a failure comes from the
    // assert above, not from a false result.
    return true;
}
// Works the same way as tr_row_whole and is separate so that the message can tell a repeated key
// from a lacking text.
template <tr_key Key>
consteval bool tr_key_once(void)
{
    // A repeated key has to stop the build: tr_row returns whichever of the equal rows its halving
    // meets first, so the translation shown could change when unrelated rows are added.
    static_assert(Key.text[0] == 0, "two rows of the translation table hold one key (Key)");
    return true;
}
// Using the result as a template argument forces the compiler to compute it and to instantiate the
// check, which leaves no work for run time.
static_assert(tr_row_whole<row_missing_a_text()>());
// Reads ORDER, so it has to stand after the index is defined.
static_assert(tr_key_once<key_held_twice()>());

// Nothing is stored per language, so the next call of tr follows the change. Pointers that tr gave
// out earlier still point at text in the former language, and whoever keeps one has to ask again.
int lang_set(uint32_t language)
{
    // 0 and 1 are stored as given, and 2 or more becomes LANG_EN. The parameter is unsigned, so
    // one comparison covers both ends: a -1 passed in arrives as 4294967295 and means English. A
    // third language would need this bound raised, another text in tr_pair and another case in tr.
    lang = language < 2 ? (int)language : LANG_EN;
    // Tells the caller which language took effect; it differs from the argument when that was out
    // of range.
    return lang;
}

// Searches ORDER but returns a row of TABLE, not a place in ORDER. It does not look at lang, so
// the answer is the same in both languages, and it can tell a text with no row from one whose
// Spanish is identical, such as "Arcade". Case, spaces and line breaks count, and a text already
// filled in is not found: "Slot %d" has a row, "Slot 3" has none.
int tr_row(const char* text)
{
    // strcmp may not be given a null pointer, so this is answered before the search.
    if (!text) return -1;
    // The place sought, if there is one, is at lo or above and below hi. With hi excluded, neither
    // bound ever has to drop below zero, so the unsigned size_t is enough.
    size_t lo = 0, hi = std::size(TABLE);
    // Each turn at least halves the range, so fewer than 512 rows take nine comparisons at most.
    // With the sorted keys Off, Quit, Yes and the text "Yes", lo 0 and hi 3 give mid 1; "Quit" is
    // lower, so lo becomes 2, mid becomes 2 and the key matches. The text "Zoom" would move lo on
    // to 3, where it meets hi and the loop ends.
    while (lo < hi) {
        // Adding half the difference avoids forming lo + hi, which could overflow for huge ranges.
        // The division rounds down, so mid stays below hi and inside the index.
        size_t mid = lo + (hi - lo) / 2;
        int row = ORDER.row[mid];
        // This has to rank texts exactly as key_compare did when ORDER was built. Changing one of
        // them alone, for instance to ignore case, would send the search into the wrong half and
        // miss rows that are there.
        int c = strcmp(TABLE[row].en, text);
        if (c == 0) return row;
        // The key at mid is ruled out either way: a lower one puts lo just past it, a higher one
        // makes it the excluded end. Setting lo to mid itself would loop forever once a single
        // place was left.
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo has met hi without an equal key. For tr this is an ordinary answer, not an error.
    return -1;
}

// Returns a pointer, never a copy: a Spanish text is a constant of the program, but a text with no
// row is the caller's own pointer and lasts only as long as the caller's buffer. Texts with %d or
// %s have to be passed before they are filled in, since the keys hold the conversions themselves.
// Their Spanish has the same conversions in the same order, as in "Gamepad %d: %s" and "Mando %d:
// %s", so the same arguments fit both; a new row must keep to that.
const char* tr(const char* text)
{
    // Null comes back as null in both languages, so an optional text can be passed through without
    // a test.
    if (!text) return nullptr;
    // English needs no search because the key is itself the text to show. A text with no row
    // therefore looks right in English and stands out only in Spanish.
    if (lang != LANG_ES) return text;
    int row = tr_row(text);
    // Row 0 is a valid row, hence >= 0 and not > 0. A text that was never meant for the table, say
    // a file name, passes through unless it happens to equal a key.
    return row >= 0 ? TABLE[row].es : text;
}
