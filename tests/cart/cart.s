| The test cartridge's program (P1 area, mapped at 0).
|
| At boot it runs the command list the test placed at 0x080000 (writes and
| reads on the bus, VRAM and palette blocks through the video registers),
| then waits for interrupts. The vblank handler acknowledges, counts frames
| and kicks the watchdog; the timer handler steps the backdrop colour
| through the table at 0x0C0000.
|
| Options (long at 0x100, bits): 0 never kick the watchdog, 1 a busy main
| loop instead of STOP.
|
| Work RAM: 0x100000 frame count (long), 0x100004 line register read in the
| vblank handler, 0x100008 main-loop passes (long), 0x10000C backdrop index,
| 0x100010 busy-loop checksum (long), 0x101000 + 2n results of read commands.

    .equ FRAMES,   0x100000
    .equ VLINE,    0x100004
    .equ PASSES,   0x100008
    .equ BACKDROP, 0x10000C
    .equ SUM,      0x100010
    .equ READS,    0x101000
    .equ SCENE,    0x080000
    .equ COLOURS,  0x0C0000
    .equ VRAM_ADDR, 0x3C0000
    .equ VRAM_DATA, 0x3C0002
    .equ VRAM_MOD, 0x3C0004
    .equ LINE_REG, 0x3C0006
    .equ ACK,      0x3C000C

    .include "cart_vectors.inc"
    .include "command_loop.inc"
    .text
    cart_vectors timer

    .org 0x100
options:
    .long 0

| Routines for vx_call68k, at fixed places.
    .org 0x200
add_store:                      | *a0 := d0 + d1; d0 := the sum
    add.l   %d1,%d0
    move.l  %d0,(%a0)
    rts
    .org 0x220
spin:
    bra.s   spin
    .org 0x240
pop_out:                        | drops its return address and one word more
    addq.l  #6,%sp
    bra.s   pop_out

    .org 0x400
entry:
    move.w  #0x2700,%sr
    lea     SCENE,%a0
    command_loop commands_done, write_word, write_byte, read_word, vram_block, palette_block

write_word:                     | 1, address.l, value.w
    movea.l (%a0)+,%a1
    move.w  (%a0)+,(%a1)
    bra.s   next_command
write_byte:                     | 2, address.l, value.w (low byte written)
    movea.l (%a0)+,%a1
    move.w  (%a0)+,%d1
    move.b  %d1,(%a1)
    bra.s   next_command
read_word:                      | 3, address.l, slot.w
    movea.l (%a0)+,%a1
    move.w  (%a0)+,%d1
    add.w   %d1,%d1
    lea     READS,%a2
    move.w  (%a1),0(%a2,%d1.w)
    bra.s   next_command
vram_block:                     | 4, address.w, modulo.w, count.w, words
    move.w  (%a0)+,VRAM_ADDR
    move.w  (%a0)+,VRAM_MOD
    move.w  (%a0)+,%d1
    bra.s   2f
1:  move.w  (%a0)+,VRAM_DATA
2:  dbra    %d1,1b
    bra.s   next_command
palette_block:                  | 5, entry.w, count.w, words
    moveq   #0,%d1
    move.w  (%a0)+,%d1
    add.l   %d1,%d1
    add.l   #0x400000,%d1
    movea.l %d1,%a1
    move.w  (%a0)+,%d1
    bra.s   2f
1:  move.w  (%a0)+,(%a1)+
2:  dbra    %d1,1b
    bra     next_command

commands_done:
    move.w  #0x2000,%sr
    btst    #1,options+3
    bne.s   busy
idle:
    addq.l  #1,PASSES
    stop    #0x2000
    bra.s   idle

| A busy main program: arithmetic, table walks and memory traffic.
busy:
    lea     0x102000,%a3
    moveq   #0,%d7
busy_loop:
    addq.l  #1,PASSES
    movea.l %a3,%a4
    moveq   #31,%d6
1:  move.l  %d7,%d5
    lsl.l   #3,%d5
    eor.l   %d6,%d5
    add.l   %d5,%d7
    move.w  %d7,(%a4)+
    move.l  (%a3),%d4
    add.l   %d4,SUM
    mulu    %d6,%d4
    dbra    %d6,1b
    bra.s   busy_loop

vblank:
    move.w  #4,ACK
    addq.l  #1,FRAMES
    move.w  LINE_REG,VLINE
    btst    #0,options+3
    bne.s   1f
    move.b  %d0,0x300001
1:  rte

timer:
    movem.l %d0/%a0,-(%sp)
    move.w  #2,ACK
    move.w  BACKDROP,%d0
    and.w   #63,%d0
    add.w   %d0,%d0
    lea     COLOURS,%a0
    move.w  0(%a0,%d0.w),0x401FFE
    addq.w  #1,BACKDROP
    movem.l (%sp)+,%d0/%a0
    rte

    cart_handlers
