| The synthetic copy's program: a cartridge that shows its input.
|
| Every vblank it acknowledges the interrupt, kicks the watchdog, reads
| player 1's joystick and colours the backdrop from it: dark blue with
| nothing held, red bits for button A, green bits for right. So a picture of
| the frame tells which of the two inputs the frame saw. Pressing A starts a
| 440 Hz tone on the sound board and releasing it stops it (the Z80 program
| of the sound tests answers the commands), so the recorded sound tells it
| too.
|
| Between interrupts the main program keeps the CPU busy, as a game does, so
| a headless run spends its time where a game's would.
|
| Work RAM: 0x100000 frame count (long), 0x100004 the last joystick byte
| (set bits pressed), 0x100006 the backdrop word written, 0x100008 main-loop
| passes (long), 0x10000C a running mix of them (long). The vblank handler
| sits at 0x480 for the tools that watch an address.

    .equ FRAMES,   0x100000
    .equ JOY,      0x100004
    .equ COLOUR,   0x100006
    .equ PASSES,   0x100008
    .equ MIX,      0x10000C
    .equ BACKDROP, 0x401FFE
    .equ P1,       0x300000
    .equ SOUND,    0x320000
    .equ TONE_ON,  0x30
    .equ TONE_OFF, 0x32
    .equ WATCHDOG, 0x300001
    .equ ACK,      0x3C000C

    .text
    .org 0x000
    .long 0x0010F300
    .long entry
    .rept 23
    .long unexpected
    .endr
    .long vblank                | 0x64: level 1
    .long timer                 | 0x68: level 2
    .long coldboot              | 0x6C: level 3
    .rept 36
    .long unexpected
    .endr

    .org 0x400
entry:
    move.w  #0x2700,%sr
    move.w  #0x0007,BACKDROP
    move.w  #0x2000,%sr
busy:
    addq.l  #1,PASSES
    move.l  PASSES,%d2
    lsl.l   #3,%d2
    eor.l   %d2,MIX
    bra.s   busy

    .org 0x480
vblank:
    movem.l %d0-%d1,-(%sp)
    move.w  #4,ACK
    move.b  %d0,WATCHDOG
    addq.l  #1,FRAMES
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
    movem.l (%sp)+,%d0-%d1
    rte

timer:
    move.w  #2,ACK
    rte

coldboot:
    move.w  #1,ACK
    rte

unexpected:
    rte
