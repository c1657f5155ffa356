| Stand-in system BIOS, mapped at 0xC00000 and, for the vectors, at 0.
| It acknowledges everything pending, kicks the watchdog, hands the vectors
| over to the cartridge with the vector latch and starts the cartridge
| through its own reset vector.
    .text
    .org 0x000
    .long 0x0010F300            | initial SSP
    .long 0x00C00400            | reset: boot below
    .rept 62
    .long 0x00C00480            | every other vector: give up quietly
    .endr

    .org 0x400
boot:
    move.w  #0x2700,%sr
    move.w  #7,0x3C000C         | acknowledge reset, timer and vblank
    move.b  %d0,0x300001        | kick the watchdog
    move.b  %d0,0x3A0013        | vectors from the cartridge from now on
    movea.l 0x000000,%sp
    movea.l 0x000004,%a0
    jmp     (%a0)

    .org 0x480
lost:
    rte

    .org 0x1FFFE
    .word 0xB105
