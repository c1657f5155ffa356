| The synthetic copy's program: a cartridge that shows its input.
|
| Every vblank it acknowledges the interrupt, kicks the watchdog, reads
| player 1's joystick and colours the backdrop from it: dark blue with
| nothing held, red bits for button A, green bits for right. So a picture of
| the frame tells which of the two inputs the frame saw. Pressing A starts a
| 440 Hz tone on the sound board and releasing it stops it (the Z80 program
| of the sound tests answers the commands), so the recorded sound tells it
| too. It also keeps the test button's port byte.
|
| At boot it places two sprites: sprite 1 at x 100 on lines 50-81, 16 wide,
| whose tile has every pixel in colour 15 of palette 255, which is the
| backdrop itself; sprite 2 chained to its right, 8 wide, with a transparent
| tile. So the sprites are on screen without changing a picture.
|
| Between interrupts the main program keeps the CPU busy, as a game does, so
| a headless run spends its time where a game's would.
|
| Work RAM: 0x100000 frame count (long), 0x100004 the last joystick byte
| (set bits pressed), 0x100006 the backdrop word written, 0x100008 main-loop
| passes (long), 0x10000C a running mix of them (long), 0x100010 a flag
| that, while set, leaves the vblank unacknowledged and masked, 0x100011
| the test port byte last read, 0x100012 the count of vblanks at which it
| was not 0x80. From frame 120 on it shows a title screen (title.inc). The main loop sits at 0x440 and the vblank handler at 0x480
| for the tools that watch an address.

    .equ FRAMES,   0x100000
    .equ JOY,      0x100004
    .equ COLOUR,   0x100006
    .equ PASSES,   0x100008
    .equ MIX,      0x10000C
    .equ SKIP,     0x100010
    .equ TEST,     0x100011
    .equ HELD,     0x100012
    .equ BACKDROP, 0x401FFE
    .equ P1,       0x300000
    .equ TESTPORT, 0x300081
    .equ SOUND,    0x320000
    .equ TONE_ON,  0x30
    .equ TONE_OFF, 0x32
    .equ WATCHDOG, 0x300001
    .equ VADDR,    0x3C0000
    .equ VDATA,    0x3C0002
    .equ VMOD,     0x3C0004
    .equ ACK,      0x3C000C

    .include "cart_vectors.inc"
    .include "command_loop.inc"
    .text
    cart_vectors timer

    .org 0x400
entry:
    move.w  #0x2700,%sr
    move.w  #0x0007,BACKDROP
    bsr.w   sprites
    move.w  #0x2000,%sr
    bra.s   busy

    .org 0x440
busy:
    addq.l  #1,PASSES
    move.l  PASSES,%d2
    lsl.l   #3,%d2
    eor.l   %d2,MIX
    tst.b   SKIP
    bne.s   busy                | the vblank stays masked
    move.w  #0x2000,%sr
    bra.s   busy

    .org 0x480
vblank:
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
6:  movem.l (%sp)+,%d0-%d1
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
