#pragma once

// Stand-ins with the shape of the engine's node classes, bound by the stock
// generator and runtime for comparison with the engine's own bindings.
class StockPoint {
 public:
  StockPoint() = default;
  StockPoint(float px, float py) : x(px), y(py) {}
  float x = 0;
  float y = 0;
};

class StockObject {
 public:
  virtual ~StockObject() = default;
};

class StockNode : public StockObject {
 public:
  void setPosition(const StockPoint& position) { position_ = position; }
  void setPosition(float x, float y) {
    position_.x = x;
    position_.y = y;
  }
  float getPositionX() const { return position_.x; }

 private:
  StockPoint position_;
};

class StockSprite : public StockNode {};
