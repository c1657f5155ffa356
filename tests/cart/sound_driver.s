| The sound and calendar test cartridge's 68000 program (P1 area, at 0).
|
| It runs the op list the test placed at 0x080000, then waits for
| interrupts. Ops (words):
|   0              end
|   1, cmd         send a sound command, poll the reply until it answers
|                  (cmd XOR 0x80); the reply and the number of polls go to
|                  RESULTS + 4n for the n-th command (0xFFFF polls: no answer)
|   2, n           wait n frames
|   3, cmd         calendar: clock the 4-bit command in and strobe it
|   4, slot        calendar: time read, shift mode, read the 48 bits back
|                  into CALENDAR + 6 slot
|   5, w0, w1, w2  calendar: shift mode, clock in the six bytes (each word
|                  high byte first) and command 2, strobe: time set
|   6              start the list again
| The vblank handler acknowledges, counts frames and kicks the watchdog.

    .equ FRAMES,   0x100000
    .equ SENT,     0x100004
    .equ RESULTS,  0x100100
    .equ CALENDAR, 0x100400
    .equ OPS,      0x080000
    .equ REPLY,    0x320000
    .equ RTC_IN,   0x320001
    .equ RTC_OUT,  0x380051
    .equ ACK,      0x3C000C
    .equ MAX_POLLS, 20000

    .include "cart_vectors.inc"
    .include "command_loop.inc"
    .text
    cart_vectors

    .org 0x400
entry:
    move.w  #0x2000,%sr
restart:
    lea     OPS,%a0
    command_loop done, op_command, op_wait, op_rtc_command, op_rtc_read, op_rtc_set, restart

op_command:
    move.w  (%a0)+,%d0
    move.b  %d0,REPLY
    move.b  %d0,%d2
    eori.b  #0x80,%d2
    move.w  #0,%d3
1:  move.b  REPLY,%d1
    addq.w  #1,%d3
    cmp.b   %d2,%d1
    beq.s   2f
    cmp.w   #MAX_POLLS,%d3
    bne.s   1b
    move.w  #0xFFFF,%d3
2:  move.w  SENT,%d4
    lsl.w   #2,%d4
    lea     RESULTS,%a1
    move.b  %d1,1(%a1,%d4.w)
    move.w  %d3,2(%a1,%d4.w)
    addq.w  #1,SENT
    bra.s   next_command

op_wait:
    move.l  FRAMES,%d1
    moveq   #0,%d0
    move.w  (%a0)+,%d0
    add.l   %d0,%d1
1:  cmp.l   FRAMES,%d1
    bls     next_command
    stop    #0x2000
    bra.s   1b

op_rtc_command:
    move.w  (%a0)+,%d0
    bsr     rtc_command
    bra     next_command

op_rtc_read:
    move.w  (%a0)+,%d0
    mulu    #6,%d0
    lea     CALENDAR,%a1
    adda.w  %d0,%a1
    moveq   #3,%d0
    bsr     rtc_command
    moveq   #1,%d0
    bsr     rtc_command
    moveq   #5,%d5                  | six bytes
1:  moveq   #0,%d1
    moveq   #7,%d6                  | eight bits, least significant first
2:  move.b  RTC_IN,%d2
    lsr.b   #1,%d1
    andi.b  #0x80,%d2
    or.b    %d2,%d1
    move.b  #0,RTC_OUT
    move.b  #2,RTC_OUT
    dbra    %d6,2b
    move.b  %d1,(%a1)+
    dbra    %d5,1b
    move.b  #0,RTC_OUT
    bra     next_command

op_rtc_set:
    moveq   #1,%d0
    bsr     rtc_command
    moveq   #2,%d5                  | three words, low byte first
1:  move.w  (%a0)+,%d1
    ror.w   #8,%d1
    moveq   #15,%d6
2:  bsr     clock_bit
    lsr.w   #1,%d1
    dbra    %d6,2b
    dbra    %d5,1b
    moveq   #2,%d1                  | the command follows the data
    moveq   #3,%d6
3:  bsr     clock_bit
    lsr.w   #1,%d1
    dbra    %d6,3b
    bsr     strobe
    bra     next_command

| d0: the command, clocked in least significant bit first, then strobed.
rtc_command:
    move.w  %d0,%d1
    moveq   #3,%d6
1:  bsr     clock_bit
    lsr.w   #1,%d1
    dbra    %d6,1b
strobe:
    move.b  #4,RTC_OUT
    move.b  #0,RTC_OUT
    rts

| Bit 0 of d1 on DATA, then a CLK pulse.
clock_bit:
    move.b  %d1,%d2
    andi.b  #1,%d2
    move.b  %d2,RTC_OUT
    ori.b   #2,%d2
    move.b  %d2,RTC_OUT
    andi.b  #1,%d2
    move.b  %d2,RTC_OUT
    rts

done:
    stop    #0x2000
    bra.s   done

vblank:
    move.w  #4,ACK
    addq.l  #1,FRAMES
    move.b  %d0,0x300001
    rte

    cart_handlers
