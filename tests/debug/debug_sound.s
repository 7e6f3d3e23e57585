; The debugger's test program for the Z80: a loop that reads the command
; latch and stores it in RAM, calls a subroutine and counts its passes.
        .global z_start, z_loop, z_call, z_back, z_sub, z_sub_ret
        .org    0
z_start:
        di
        ld      sp,0xd800
z_loop:
        ld      a,(0xf008)      ; the command latch
        ld      (0xd000),a
z_call:
        call    z_sub
z_back:
        ld      hl,0xd010
        inc     (hl)
        jr      z_loop
z_sub:
        nop
z_sub_ret:
        ret
