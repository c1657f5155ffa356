| The synthetic copy's program: a stand-in for the game that shows its input
| and keeps the game's work RAM where the game profile says it is.
|
| Every vblank it acknowledges the interrupt, kicks the watchdog, reads
| player 1's joystick and colours the backdrop from it: dark blue with
| nothing held, red bits for button A, green bits for right. So a picture of
| the frame tells which of the two inputs the frame saw. Pressing A starts a
| 440 Hz tone on the sound board and releasing it stops it (the Z80 program
| of the sound tests answers the commands), so the recorded sound tells it
| too. It also keeps the test button's port byte and reads its settings
| words (settings.inc).
|
| At boot it places two sprites: sprite 1 at x 100 on lines 50-81, 16 wide,
| whose tile has every pixel in colour 15 of palette 255, which is the
| backdrop itself; sprite 2 chained to its right, 8 wide, with a transparent
| tile. So the sprites are on screen without changing a picture. It lays
| out the players, and player 1 joins when start is pressed or a start
| request makes the start flag read 0 (players.inc).
|
| After each vblank the main loop keeps the CPU busy for a number of passes,
| as a game does, then waits at the idle point (idle.inc) for the next one,
| so each frame ends there. The game's routines and tables sit at their
| program offsets (routines.inc). Its missions, score, sections and boss
| answer player 1's B and C buttons (missions.inc). A game ends when
| player 1's lives read 0, and the coins that reach it are counted
| (arcade.inc).
|
| Work RAM: ram.inc. From frame 120 on it shows a title screen (title.inc).
| The main loop sits at 0x440 and the vblank handler at 0x480 for the tools
| that watch an address; the entry at 0x400.
|
| show.inc adds the text, the tone and the backup-RAM pattern.

    .include "ram.inc"
    .include "cart_vectors.inc"
    .include "command_loop.inc"
    .equ PASSES_PER_FRAME, 640      | about 110,000 of a frame's 202,752 cycles
    .text
    cart_vectors timer

    .org 0x400
entry:
    move.w  #0x2700,%sr
    move.w  #0x0007,BACKDROP
    bsr.w   sprites
    bsr.w   show_init
    bsr.w   players_boot
    bsr.w   missions_boot
    move.w  #PASSES_PER_FRAME,%d3
    move.w  #0x2000,%sr
    bra.s   busy

| One pass; the count in D3. While SKIP is set it loops masked, counting
| nothing; while STALL is set it never goes idle, and once STALL is cleared
| it goes to the idle point at once.
    .org 0x440
busy:
    addq.l  #1,PASSES
    move.l  PASSES,%d2
    lsl.l   #3,%d2
    eor.l   %d2,MIX
    tst.b   SKIP
    bne.s   busy                | the vblank stays masked
    move.w  #0x2000,%sr
    tst.b   STALL
    beq.s   7f
    moveq   #0,%d3              | stalled: once it ends, straight to the idle point
    bra.s   busy
7:  subq.w  #1,%d3
    bhi.s   busy
    jmp     idle

    .org 0x480
vblank:
    st      VBL
    tst.b   SKIP
    beq.s   5f
    ori.w   #0x0700,(%sp)       | return masked, the interrupt left pending
    rte
5:  movem.l %d0-%d1,-(%sp)
    move.w  #4,ACK
    move.b  %d0,WATCHDOG
    addq.l  #1,FRAMES
    bsr.w   title_frame
    move.b  P1,%d0
    not.b   %d0                 | the port is active low
    move.b  JOY,%d1
    eor.b   %d0,%d1
    btst    #4,%d1
    beq.s   3f                  | A neither pressed nor released
    move.b  #TONE_ON,%d1
    btst    #4,%d0
    bne.s   4f
    move.b  #TONE_OFF,%d1
4:  move.b  %d1,SOUND
3:  move.b  %d0,JOY
    move.w  #0x0007,%d1
    btst    #4,%d0
    beq.s   1f
    or.w    #0x0F00,%d1
1:  btst    #3,%d0
    beq.s   2f
    or.w    #0x00F0,%d1
2:  move.w  %d1,BACKDROP
    move.w  %d1,COLOUR
    move.b  TESTPORT,%d0
    move.b  %d0,TEST
    cmpi.b  #0x80,%d0
    beq.s   6f
    addq.b  #1,HELD
6:  bsr.w   settings_read
    bsr.w   players_start
    bsr.w   arcade_play
    bsr.w   missions_frame
    bsr.w   show
    movem.l (%sp)+,%d0-%d1
    rte

timer:
    move.w  #2,ACK
    rte

    cart_handlers

    .include "title.inc"

| Sprite 1: tile 0x12345 (the copy's one opaque tile), palette 255, mirrored;
| full width, lines 50-81 (first line 66 of 512, two tiles high), x 100.
| Sprite 2: chained, tile 0, eight columns wide; its x word is ignored.
sprites:
    move.w  #1,VMOD
    move.w  #64,VADDR
    move.w  #0x2345,VDATA
    move.w  #0xFF11,VDATA
    move.w  #128,VADDR
    move.w  #0x0000,VDATA
    move.w  #0x0F00,VDATA
    move.w  #0x8001,VADDR
    move.w  #0x0FFF,VDATA
    move.w  #0x07FF,VDATA
    move.w  #0x8201,VADDR
    move.w  #0xDF02,VDATA
    move.w  #0x0040,VDATA
    move.w  #0x8401,VADDR
    move.w  #0x3200,VDATA
    move.w  #0x1234,VDATA
    rts

    .include "show.inc"
    .include "players.inc"
    .include "arcade.inc"
    .include "settings.inc"
    .include "missions.inc"
| The idle point and the game's routines, at their fixed offsets: last.
    .include "idle.inc"
    .include "routines.inc"
