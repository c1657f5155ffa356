| Stand-in system BIOS of the synthetic copy, mapped at 0xC00000 and, for
| the vectors, at 0. It acknowledges what is pending, kicks the watchdog,
| hands the vectors to the cartridge and starts it through its reset vector.
    .text
    .org 0x000
    .long 0x0010F300            | initial SSP
    .long 0x00C00400            | reset
    .rept 62
    .long 0x00C00480            | anything else: return quietly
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
    .word 0x5B10
