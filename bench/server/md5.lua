-- MD5 (RFC 1321) in LuaJIT's bit operations: the score signature of each upload.
local bit = require("bit")
local band, bor, bxor, bnot = bit.band, bit.bor, bit.bxor, bit.bnot
local rol, tobit, bswap, tohex = bit.rol, bit.tobit, bit.bswap, bit.tohex
local K, S = {}, {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                  5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21}
for i = 1, 64 do K[i] = tobit(math.floor(math.abs(math.sin(i)) * 4294967296)) end
function md5hex(message)
  local length = #message
  local padded = message .. "\128" .. string.rep("\0", (55 - length) % 64)
  local bits = length * 8
  for i = 0, 7 do
    padded = padded .. string.char(math.floor(bits / 2 ^ (8 * i)) % 256)
  end
  local a0, b0, c0, d0 = tobit(0x67452301), tobit(0xefcdab89), tobit(0x98badcfe), tobit(0x10325476)
  local M = {}
  for chunk = 1, #padded, 64 do
    for i = 0, 15 do
      local p = chunk + i * 4
      local w1, w2, w3, w4 = padded:byte(p, p + 3)
      M[i] = bor(w1, bit.lshift(w2, 8), bit.lshift(w3, 16), bit.lshift(w4, 24))
    end
    local a, b, c, d = a0, b0, c0, d0
    for i = 0, 63 do
      local f, g
      if i < 16 then f = bor(band(b, c), band(bnot(b), d)); g = i
      elseif i < 32 then f = bor(band(d, b), band(bnot(d), c)); g = (5 * i + 1) % 16
      elseif i < 48 then f = bxor(b, c, d); g = (3 * i + 5) % 16
      else f = bxor(c, bor(b, bnot(d))); g = (7 * i) % 16 end
      f = tobit(f + a + K[i + 1] + M[g])
      a, d, c = d, c, b
      b = tobit(b + rol(f, S[i + 1]))
    end
    a0, b0, c0, d0 = tobit(a0 + a), tobit(b0 + b), tobit(c0 + c), tobit(d0 + d)
  end
  return tohex(bswap(a0)) .. tohex(bswap(b0)) .. tohex(bswap(c0)) .. tohex(bswap(d0))
end
