| Two palette sets switched by uploads, colours written without an upload,
| and a fade made by uploads. Set A lies at 0x910000, set B at 0x912000, the
| fade's colours at 0x914000. By vertical blanks: set A; from 20 set B; at 30
| set B's colours are overwritten with white in the graphics RAM and not
| uploaded (the picture stays); from 40 set A again; from 50 to 65 the fade,
| set A at brightness 15 - (blank - 50), uploaded every frame; at 70 the
| white is uploaded.
        .include "gfx_board.inc"

        .equ    SET_A,       0x910000
        .equ    SET_B,       0x912000
        .equ    FADE,        0x914000

setup:
        lea     SET_A,%a0
        moveq   #0,%d2
        bsr     make_colours
        lea     SET_B,%a0
        moveq   #1,%d2
        bsr     make_colours
        move.w  #SET_A>>8,%d0
        moveq   #ALL_PAGES,%d1
        bsr     upload
        MAP     0x904000, 31, 0, 0      | scroll 1: characters 0-31
        MAP     0x908000, 31, 5, 0      | scroll 2: codes from 5
        MAP     0x90C000, 7, 1, 0       | scroll 3: tiles 0-7
        move.w  #0x9040,V_S1BASE
        move.w  #0x9080,V_S2BASE
        move.w  #0x90C0,V_S3BASE
        lea     0x900000,%a0
        moveq   #6,%d0
        move.w  #120,%d1
        moveq   #96,%d2
        moveq   #1,%d3
        bsr     object_row
        move.w  #0x9000,V_OBJBASE
        move.w  #0x0010,V_SCROLL1X      | scroll 1 a little apart from the others
        move.w  #0x0004,V_SCROLL2X
        LAYERS  3, 2, 0, 1, 0x0C
        rts

frame:
        cmpi.w  #20,%d7
        bne     1f
        move.w  #SET_B>>8,%d0
        moveq   #ALL_PAGES,%d1
        bra     upload
1:      cmpi.w  #30,%d7
        bne     3f
        lea     SET_B,%a0
        move.w  #3072-1,%d0
2:      move.w  #0xFFFF,(%a0)+
        dbra    %d0,2b
        rts
3:      cmpi.w  #40,%d7
        bne     4f
        move.w  #SET_A>>8,%d0
        moveq   #ALL_PAGES,%d1
        bra     upload
4:      cmpi.w  #50,%d7
        bcs     9f
        cmpi.w  #65,%d7
        bhi     8f
        moveq   #65,%d2                 | brightness 15 - (blank - 50)
        sub.w   %d7,%d2
        ror.w   #4,%d2
        lea     SET_A,%a0
        lea     FADE,%a1
        move.w  #3072-1,%d0
5:      move.w  (%a0)+,%d1
        andi.w  #0x0FFF,%d1
        or.w    %d2,%d1
        move.w  %d1,(%a1)+
        dbra    %d0,5b
        move.w  #FADE>>8,%d0
        moveq   #ALL_PAGES,%d1
        bra     upload
8:      cmpi.w  #70,%d7
        bne     9f
        move.w  #SET_B>>8,%d0
        moveq   #ALL_PAGES,%d1
        bra     upload
9:      rts
