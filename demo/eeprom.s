| The serial EEPROM: 128 bytes, driven bit by bit through one port.
| Written value: bit 0 data in, bit 6 clock, bit 7 chip select; the chip
| takes a data bit on each rising clock edge while selected. Read value:
| bit 0 is the data out while a read shifts, else the ready status.
| Commands: 0110 read, 0101 write, 0111 erase, then 7 address bits (and for
| a write 8 data bits), most significant bit first.

        .include "board.inc"

        .text
        .global eeprom_read, eeprom_write, eeprom_erase

| Chip select low, clock low: ends a command and makes the chip busy for a
| few status reads.
eeprom_deselect:
        move.w  #0x00,EEPROM
        rts

eeprom_select:
        move.w  #0x80,EEPROM
        rts

| d0.l bits, most significant first; d1.w how many. Uses d1, d2.
eeprom_send:
        subq.w  #1,%d1
1:      moveq   #0,%d2
        btst    %d1,%d0
        beq     2f
        moveq   #1,%d2
2:      ori.w   #0x80,%d2
        move.w  %d2,EEPROM      | data bit, clock low
        ori.w   #0x40,%d2
        move.w  %d2,EEPROM      | clock high: the chip takes the bit
        dbra    %d1,1b
        rts

| Polls the status until the chip is ready; gives up after 100 reads.
eeprom_wait:
        move.w  #99,%d1
1:      move.w  EEPROM,%d2
        btst    #0,%d2
        bne     2f
        dbra    %d1,1b
2:      rts

| d0.l a command (4 bits), d3.w the address: selects the chip and clocks
| both in. Uses d0-d2.
eeprom_command:
        bsr     eeprom_deselect
        bsr     eeprom_select
        lsl.l   #7,%d0
        andi.w  #0x7F,%d3
        or.w    %d3,%d0
        moveq   #11,%d1
        bra     eeprom_send

| d0.w address -> d0.l the byte. Uses d1-d3.
eeprom_read:
        move.w  %d0,%d3
        moveq   #0x6,%d0        | 0110: read
        bsr     eeprom_command
        moveq   #0,%d3
        moveq   #7,%d1
1:      move.w  #0x80,EEPROM
        move.w  #0xC0,EEPROM    | each rising edge brings the next bit out
        move.w  EEPROM,%d2
        lsr.w   #1,%d2          | data out into X
        roxl.b  #1,%d3
        dbra    %d1,1b
        bsr     eeprom_deselect
        move.l  %d3,%d0
        rts

| d0.w address: the byte becomes 0. Uses d0-d3.
eeprom_erase:
        move.w  %d0,%d3
        moveq   #0x7,%d0        | 0111: erase
        bsr     eeprom_command
        bsr     eeprom_deselect
        bra     eeprom_wait

| d0.w address, d1.w the byte. Uses d0-d3.
eeprom_write:
        move.w  %d0,%d3
        andi.w  #0x7F,%d3
        moveq   #0x5,%d0        | 0101: write
        lsl.l   #7,%d0
        or.w    %d3,%d0
        lsl.l   #8,%d0
        andi.w  #0xFF,%d1
        or.w    %d1,%d0
        move.l  %d0,%d3
        bsr     eeprom_deselect
        bsr     eeprom_select
        move.l  %d3,%d0
        moveq   #19,%d1
        bsr     eeprom_send
        bsr     eeprom_deselect
        bra     eeprom_wait
