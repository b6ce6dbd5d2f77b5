; Boot sector of new floppy images: says the floppy is no system disk and
; starts the first hard disk instead.
;
; Rebuild the bytes:   nasm -f bin BootProgram.asm -o BootProgram.bin
; Bytes 0x3E..0x1FD of the output are kBootProgram in BootProgram.cpp
; (the test suite checks they still agree).
;
; The BIOS runs the sector at 0000:7C00; it copies itself to 0000:7E00 and
; goes on at 07D0:0164, so sector offset k is addressed as 07D0:(k + 0x100).

        bits 16
        org 0x100

sector:
        jmp short start                 ; EB 3C
        nop                             ; 90

        ; Parameter block, volume serial and label: filled in by the program.
        times 0x3E - ($ - sector) db 0

; Runs at 0000:7C3E, before the copy; position independent.
start:
        cli
        xor ax, ax
        mov ss, ax
        mov sp, 0x7C00

        mov ax, 0x07B0                  ; 07B0:0100 = 0000:7C00
        mov ds, ax
        mov es, ax
        mov si, 0x0100
        mov di, 0x0300                  ; 07B0:0300 = 0000:7E00
        mov cx, si                      ; 256 words
        cld
        rep movsw

        mov ax, 0x07D0
        mov ds, ax
        mov es, ax
        jmp 0x07D0:relocated

        times 0x64 - ($ - sector) db 0x90

; Runs in the copy, CS = DS = ES = 07D0.
relocated:
        sti
        mov si, msg_no_system
        call print

        ; First sector of the first hard disk to 0000:7C00.
        mov ax, 0x0201                  ; read, 1 sector
        mov cx, 0x0001                  ; cylinder 0, sector 1
        mov dx, 0x0080                  ; head 0, drive 80h
        xor bx, bx
        mov es, bx
        mov bx, 0x7C00
        int 0x13
        jc no_hard_disk
        cmp word [es:0x7DFE], 0xAA55
        jne no_hard_disk
        jmp 0x0000:0x7C00

no_hard_disk:
        mov si, msg_no_hard_disk
        call print

flush_keys:                             ; drop keys typed earlier
        mov ah, 0x01
        int 0x16
        mov ah, 0x00                    ; keeps ZF
        jz wait_key
        int 0x16
        jmp flush_keys
wait_key:
        int 0x16                        ; AH = 0: wait for a key
        xor dx, dx
        int 0x19                        ; boot again

; Writes the 0-terminated text at DS:SI.
print:
        lodsb
        test al, al
        jz .done
        mov ah, 0x0E
        xor bx, bx                      ; page 0
        int 0x10
        jmp print
.done:
        ret

        times 0xB4 - ($ - sector) db 0  ; fails if the code runs past 0xB4

msg_no_system:
        db "Disk formatted with Kavornix 1.20", 0x0A, 0x0D, 0x0A, 0x0D
        db "No Systemdisk. Booting from harddisk.", 0x0A, 0x0D, 0
msg_no_hard_disk:
        db "Cannot load from harddisk.", 0x0A, 0x0D
        db "Insert Systemdisk and press any key.", 0x0A, 0x0D, 0

        times 0x1FE - ($ - sector) db 0 ; fails if the messages run past 0x1FD
        dw 0xAA55
