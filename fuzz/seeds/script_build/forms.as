// Forms a story's script may hold, each kind once.
enum Mood { Calm, Tense = 4, Wild }
funcdef bool Test(int);
typedef int32 Count;
const bool night = true;
const int limit = 0x7F;
const double tiny = 1e-300;
const string greeting = "hello";
int visits = limit * 2 + (night ? 1 : 0);
array<int> numbers = {3, 1, 2};

interface Shape {
    float Area() const;
}

class Square : Shape {
    float side = 2.0f;
    Square() {}
    Square(float s) { side = s; }
    float Area() const { return side * side; }
    float get_edge() const { return side; }
    void set_edge(float value) { side = value; }
    Square@ opAdd(const Square& other) const { return Square(side + other.side); }
    bool opEquals(const Square& other) const { return side == other.side; }
}

namespace Weather {
    int Days(Mood mood) {
        switch (mood) {
        case Calm: return 1;
        case Tense: return 2;
        default: return 3;
        }
    }
}

bool Even(int n) { return n % 2 == 0; }

void Play(int &out total, const string &in name) {
    total = 0;
    Test@ check = Even;
    for (uint i = 0; i < numbers.length(); ++i)
        if (check(numbers[i])) total += numbers[i] << 1;
    Square@ a = Square(3);
    Square b;
    b.edge = a.edge ** 2;
    Shape@ shape = a;
    Square@ back = cast<Square>(shape);
    if (back !is null && back == a) total -= int(shape.Area());
    Vector2 at = Vector2(1, 2) * 2.0f;
    Color tint = Color(1, 0.5f, 0, 1);
    string text = name + " " + total + formatFloat(at.x, "", 0, 2) + """raw "text" """;
    try {
        numbers.insertLast(Weather::Days(Tense));
    } catch {
        Print(getExceptionInfo());
    }
    do { total ^= 0xFF; } while (total > 1000 && !(total < 0) || text.length() == 0);
    uint64 big = uint64(total) >>> 3;
    int8 small = int8(-128);
    Print(text + big + small + tint.r);
}

event Stars.OnEnter {
    int total;
    Play(total, "stars");
    Novel["visits"] += total;
}
