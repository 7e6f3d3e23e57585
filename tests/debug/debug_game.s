| The debugger's test game: a main loop that calls a subroutine with a
| nested call, writes and reads variables in work RAM and traps; a level-2
| handler counts the frames and hands the count to the Z80 through the
| command latch. The tests find the labels in debug_game_symbols.h.
        .equ    counter, 0xFF0000       | the main loop's count, written every pass
        .equ    value, 0xFF0004         | read, incremented and written by work
        .equ    traps, 0xFF0008         | TRAP #3 handler runs
        .equ    ticks, 0xFF000C         | level-2 interrupts
        .equ    shared, 0xFF0010        | read by the main loop: the tests poke it
        .equ    odd_word, 0xFF0021      | an odd address, for the address errors
        .global counter, value, traps, ticks, shared, odd_word

        .text
        .org    0
        .long   0x00FFFF00              | initial stack pointer
        .long   reset
        .org    0x0C
        .long   address_error           | vector 3
        .org    0x68
        .long   vblank                  | vector 26, level 2
        .org    0x8C
        .long   trap3                   | vector 35, TRAP #3

        .org    0x100
        .global reset, main_loop, call_work, after_work, trap_call, after_trap, odd_access
        .global work, work_back, leaf, trap3, vblank, address_error
reset:  move.w  #0x2000,%sr
        moveq   #0,%d0
main_loop:
        addq.l  #1,%d0
call_work:
        bsr     work
after_work:
        move.l  %d0,counter
trap_call:
        trap    #3
after_trap:
        move.w  shared,%d2
        tst.w   %d2
        bpl     main_loop
        | A negative shared word (a test pokes it) makes a word access at an
        | odd address.
odd_access:
        move.w  odd_word,%d3
        bra     main_loop

work:   move.w  value,%d1
        addq.w  #1,%d1
        move.w  %d1,value
        bsr     leaf
work_back:
        rts

leaf:   nop
        rts

trap3:  addq.l  #1,traps
        rte

vblank: addq.l  #1,ticks
        move.b  ticks+3,0x800181        | the frame's count to the Z80
        rte

address_error:
        addq.l  #8,%sp                  | the group-0 frame's first eight bytes
        move.w  #0,shared
        rte
