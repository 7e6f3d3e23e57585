| Scroll 1-3 tile maps at bases other than the SDK's, moved between frames:
| two sets of maps (0x904000, 0x908000, 0x90C000 and 0x914000, 0x918000,
| 0x91C000, the second with other codes; scroll 1 and 2 leave most entries
| blank, so that the layers below show); the layers scroll every frame, and
| at vertical blanks 20, 25 and 30 scroll 1, 2 and 3 move to the second set.
        .include "gfx_board.inc"

setup:
        COLOURS GFXRAM+0x20000, 0
        MAP     0x904000, 31, 0, 7
        MAP     0x908000, 31, 3, 1
        MAP     0x90C000, 7, 1, 0
        MAP     0x914000, 15, 9, 5      | the second set: other codes, fewer tiles
        MAP     0x918000, 7, 2, 2
        MAP     0x91C000, 3, 3, 0
        move.w  #0x9040,V_S1BASE
        move.w  #0x9080,V_S2BASE
        move.w  #0x90C0,V_S3BASE
        LAYERS  3, 2, 1, 1, 0x0C
        rts

frame:
        move.w  %d7,%d0
        lsl.w   #3,%d0
        move.w  %d0,V_SCROLL1X          | a character a frame
        move.w  %d7,V_SCROLL2X
        move.w  %d7,%d0
        lsr.w   #1,%d0
        move.w  %d0,V_SCROLL2Y
        move.w  %d7,%d0
        neg.w   %d0
        move.w  %d0,V_SCROLL3X
        move.w  %d7,V_SCROLL3Y
        cmpi.w  #20,%d7
        bne     1f
        move.w  #0x9140,V_S1BASE
1:      cmpi.w  #25,%d7
        bne     2f
        move.w  #0x9180,V_S2BASE
2:      cmpi.w  #30,%d7
        bne     3f
        move.w  #0x91C0,V_S3BASE
3:      rts
