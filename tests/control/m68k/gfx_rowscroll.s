| Row scroll through the "other" base: scroll 2 with two row-scroll tables,
| at 0x920000 (a saw of -16 to 15 pixels over 32 lines) and 0x920800 (three
| pixels more every line, -32 to 31). The row-scroll offset runs on by two
| lines a frame; at vertical blank 20 the other base moves to the second
| table, and at 30 the video control turns row scroll off.
        .include "gfx_board.inc"

setup:
        COLOURS GFXRAM+0x10000, 0
        MAP     0x908000, 31, 1, 0
        move.w  #0x9080,V_S2BASE
        lea     0x920000,%a0
        lea     0x920800,%a1
        moveq   #0,%d0
1:      move.w  %d0,%d1
        andi.w  #31,%d1
        subi.w  #16,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1
        mulu.w  #3,%d1
        andi.w  #63,%d1
        subi.w  #32,%d1
        move.w  %d1,(%a1)+
        addq.w  #1,%d0
        cmp.w   #1024,%d0
        bne     1b
        move.w  #0x9200,V_OTHERBASE
        move.w  #1,V_VIDEOCTRL          | row scroll on
        LAYERS  2, 1, 1, 1, 0x04
        rts

frame:
        move.w  %d7,%d0
        add.w   %d0,%d0
        move.w  %d0,V_ROWOFFSET
        cmpi.w  #20,%d7
        bne     1f
        move.w  #0x9208,V_OTHERBASE
1:      cmpi.w  #30,%d7
        bne     2f
        move.w  #0,V_VIDEOCTRL
2:      rts
