| Start-up of the C test program: the vectors, a cleared .bss, then main.
        .section .vectors,"a"
        .long   __stack_top             | 0: initial supervisor stack
        .long   _start                  | 1: initial PC
        .rept   254                     | every other vector: a stop
        .long   halt
        .endr

        .text
        .global _start
_start:
        move.w  #0x2700,%sr
        lea     __bss_start,%a0
        lea     __bss_end,%a1
1:      cmpa.l  %a1,%a0
        bcc     2f
        clr.b   (%a0)+
        bra     1b
2:      jsr     main
halt:   stop    #0x2700
        bra     halt

        .section .note.GNU-stack,"",%progbits
