import struct,sys
b=struct.pack('<40x7I',72,88,128,128,132,132,136).ljust(88,b'\0')+struct.pack('<II32x',1,96)+struct.pack('<IIII20x',0,0,1,8)
open(sys.argv[-1],"wb").write(b)
