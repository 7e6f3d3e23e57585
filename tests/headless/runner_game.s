| Test game of the headless runner: fills the scroll-1 map with stripes of
| characters 1 and 2, and colours pen 1 red, or blue while X is held.
        .text
        .org    0
        dc.l    0x00FFFFF0              | initial stack pointer
        dc.l    start                   | initial program counter
        .org    0x68
        dc.l    frame                   | level-2 autovector
        .org    0x100
start:  move.w  #0x2000,%sr
        move.w  #0xFF00,0x920402        | colour 513: pen 1 of scroll-1 palette 0
        move.w  #0xF0F0,0x920404        | colour 514: pen 2
        move.w  #0x0040,0x800166        | layer control: scroll 1 at the bottom
        lea     0x900000,%a0
        move.w  #4095,%d0
        moveq   #0,%d1
fill:   move.w  %d1,%d2                 | entry n lies in map column (n >> 5) & 63
        lsr.w   #5,%d2
        and.w   #1,%d2
        addq.w  #1,%d2
        move.w  %d2,(%a0)+
        move.w  #0,(%a0)+
        addq.w  #1,%d1
        dbra    %d0,fill
poll:   move.b  0x800020,%d0            | player 1 port, active low
        btst    #4,%d0                  | button 1 (X)
        bne.s   up
        move.w  #0xF00F,0x920402
        bra.s   poll
up:     move.w  #0xFF00,0x920402
        bra.s   poll
frame:  addq.l  #1,0xFF0000             | frames seen, for a debugger
        rte
